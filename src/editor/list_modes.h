// The list in the user's own editor: --dump prints the block as text,
// --load checks a text as a whole and saves it with the same safe save as
// 'e', and --edit does both around the user's editor. None prints the banner
// or asks for a nickname; the load's and the block's checks come first, each
// failure said in tamiro's own voice, with the path and the reason.
#pragma once

#include <string_view>

#include "console/own_voice.h"
#include "host/host.h"

// Exit statuses: 0 saved, nothing to change or cancelled; 1 the target not
// loaded or not saved, or the editor failed; 2 a file that cannot be read or
// a text that is not valid.
int run_dump(Host& host, OwnVoice& voice, std::string_view path);
int run_load(Host& host, OwnVoice& voice, std::string_view file, std::string_view path);
int run_edit(Host& host, OwnVoice& voice, std::string_view path);
