// The system calls of a save on a Windows host.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "host/windows/error_classifier.h"
#include "host/windows/temporary_files.h"
#include "target/file_system.h"

// Opens the file at `path` for a save; its sibling, and the old file set
// aside, are registered in `temporaries` while they have their names.
SaveTargetStart open_windows_save_target(const std::wstring& path, WindowsTemporaryFiles& temporaries);
// A new file for `path`, made the given way; a hidden name is registered in
// `temporaries` while it has one.
NewFileStart make_windows_new_file(const std::wstring& path, NewFileWay way, WindowsTemporaryFiles& temporaries);
// Ctrl-C, Ctrl-Break and the console's close event, held for a save.
std::unique_ptr<EndingHeld> hold_windows_console_events();
