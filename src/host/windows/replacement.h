// The system calls of a save on a Windows host.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "host/windows/error_classifier.h"
#include "target/file_system.h"

// Opens the file at `path` for a save.
SaveTargetStart open_windows_save_target(const std::wstring& path);
// A new file for `path`, made the given way.
NewFileStart make_windows_new_file(const std::wstring& path, NewFileWay way);
// Ctrl-C, Ctrl-Break and the console's close event, held for a save.
std::unique_ptr<EndingHeld> hold_windows_console_events();
