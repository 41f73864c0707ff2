// The start-up steps that can fail, each printing its own messages.
#pragma once

#include <optional>

#include "console/dialogue.h"
#include "target/config_block.h"
#include "target/file_system.h"
#include "target/locate_block.h"
#include "target/target_image.h"

void print_banner(Dialogue& dialogue);
// False after the load's message.
bool load_target(Dialogue& dialogue, FileSystem& files, TargetImage& image, std::string_view path);
// Locates the block and checks it; empty after the check's messages. The
// layout diagnostic's offsets go to the output stream.
std::optional<LocatedBlock> check_block(Dialogue& dialogue, TargetImage& image);
