// Where the programs tamiro starts come from on a Windows host. CreateProcessW
// and SearchPathW look in tamiro's own folder and the current one (the kx.exe
// folder, where the README says to run it) before the system's, so that a
// notepad.exe or cmd.exe planted there would run. Every program is started
// by a full path found here instead.
#pragma once

#include <optional>
#include <string>

// A program of the system folder (GetSystemDirectoryW): notepad.exe, cmd.exe.
std::wstring system_program(const wchar_t* name);
// The command interpreter: %ComSpec% where it is a full path to an existing
// file, else cmd.exe in the system folder.
std::wstring command_interpreter();
// The program a command names, as a full path: one named with a folder or a
// drive as it is; a bare name searched for in the folders of %PATH%, with
// each extension of %PATHEXT% where it has none, leaving out the current
// folder, relative entries and tamiro's own folder. Empty when none is found.
std::optional<std::wstring> program_path(const std::wstring& program);
