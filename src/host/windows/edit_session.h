// The --edit session of a Windows host: a private folder in the user's temp
// folder and the user's editor (Notepad by default) run on a file in it.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"
#include "host/windows/temporary_files.h"

// The folder, and a kept text while it is copied, are registered in `temporaries`.
std::unique_ptr<EditSession> open_windows_edit_session(const std::wstring& parent,
                                                       WindowsTemporaryFiles& temporaries);
// The user's temporary folder (GetTempPathW); empty when it cannot be had.
std::wstring windows_temporary_folder();
// A variable of the environment; empty when not set.
std::wstring windows_variable(const wchar_t* name);
