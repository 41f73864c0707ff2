// The --edit session of a POSIX host: a private folder under TMPDIR and the
// user's editor run in it.
#pragma once

#include <memory>

#include "host/host.h"
#include "host/posix/temporary_files.h"
#include "host/posix/terminal_mode.h"

// Null when no private folder can be made, with `fault` telling why. The
// folder, and a kept text while it is copied, are registered in `temporaries`.
std::unique_ptr<EditSession> open_posix_edit_session(const std::string& parent, PosixTerminalMode& terminal,
                                                     PosixTemporaryFiles& temporaries, FileFault& fault);
// $TMPDIR where it is set, then /tmp.
std::vector<std::string> posix_temporary_folders();
// Empty where the folder is not there.
std::optional<FolderSafety> posix_folder_safety(const std::string& folder);
// The path from the current folder's, links left as they are; the current
// folder itself for an empty path.
std::string posix_absolute_path(std::string_view path);
// vi, where a terminal can show it.
std::optional<std::string> posix_own_editor();
