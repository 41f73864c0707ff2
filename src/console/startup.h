// The start-up steps that can fail, each printing its own messages.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/dialogue.h"
#include "target/config_block.h"
#include "target/file_system.h"
#include "target/locate_block.h"
#include "target/target_image.h"

void print_banner(Dialogue& dialogue);
// A file's name in Shift_JIS, for the dialogue (console/shown_name).
using NameInShiftJis = std::function<std::string(std::string_view name)>;
// The name a target's messages give it, once `image` was loaded from `path`:
// the path as the user gave it, the file looked for where it named a folder,
// or kx.exe without one.
std::string_view target_shown_path(const TargetImage& image, std::string_view path);
// False after the load's message, then the file's name and the reason where
// the host gave one; names (the file's, and those that differ only in case)
// are shown through `shown`, or as they are where it is empty.
bool load_target(Dialogue& dialogue, FileSystem& files, TargetImage& image, std::string_view path,
                 const NameInShiftJis& shown = {});
// Locates the block and checks it; empty after the check's messages. The
// layout diagnostic's offsets go to the output stream.
std::optional<LocatedBlock> check_block(Dialogue& dialogue, TargetImage& image);
