// What --edit runs and where it keeps a text that would be lost, the same on
// every host: the host gives its variables and folders.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

// $VISUAL, else $EDITOR, else the host's own editor; empty when none can run.
std::optional<EditorCommand> choose_editor(const Host& host);

// The user's own folder first, then the temporary ones ($TMPDIR, then
// /tmp): those that are safe, as a private folder's place must be, so that
// no other user can swap a kept text for one of theirs.
std::vector<std::string> kept_text_folders(const Host& host);
