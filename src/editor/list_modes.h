// The list in the user's own editor: --dump prints the block as text,
// --load checks a text as a whole and saves it with the same safe save as
// 'e', and --edit does both around the user's editor. None prints the banner
// or asks for a nickname; the load's and the block's checks come first, with
// their usual messages.
#pragma once

#include <string_view>

#include "host/host.h"

// Exit statuses: 0 saved, nothing to change or cancelled; 1 the target not
// loaded or not saved, or the editor failed; 2 a file that cannot be read or
// a text that is not valid.
int run_dump(Host& host, std::string_view path);
int run_load(Host& host, std::string_view file, std::string_view path);
int run_edit(Host& host, std::string_view path);
