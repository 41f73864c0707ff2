// What a failed load and a block that is not understood are said as, in
// each voice, from one table each: the dialogue's Shift_JIS message, and the
// list modes' text in the user's language. A new LoadError or LocateError
// is one row there.
#pragma once

#include "console/own_text.h"
#include "target/file_system.h"
#include "target/locate_block.h"
#include "target/target_image.h"

// The dialogue's message for a failed load; the file and the reason follow it.
const char* dialogue_load_message(LoadError error);
// The list modes' text for a failed load, the target's name at its mark.
OwnText own_load_text(LoadError error, FileFault fault);

// The dialogue's lines for a block that is not understood, on the error
// stream; `offsets_first` says whether its line of the two offsets goes to
// standard output before them.
struct BlockLines {
  bool offsets_first = false;
  std::string lines;
};
BlockLines dialogue_block_lines(LocateError error);
// The list modes' text for it, the target's name at its mark.
OwnText own_block_text(const LocatedBlock& located);
