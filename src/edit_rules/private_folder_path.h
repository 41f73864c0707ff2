// How long a path the private folder's text takes, below the temporary
// folder that holds it, and whether the host's calls take one that long.
#pragma once

#include <cstddef>
#include <string_view>

// The private folder's name (its six X's made unique) and the text's in it.
inline constexpr std::string_view private_folder_pattern = "tamiro-XXXXXX";
inline constexpr std::string_view private_text_name = "kx.txt";

// True when the text's path in a private folder under `folder`, an absolute
// path with its links resolved, would not fit in `path_limit` bytes with the NUL that ends it (as
// PATH_MAX counts), so that an editor could not open it. False where the
// host sets no limit (0).
bool text_path_too_long(std::string_view folder, std::size_t path_limit);
