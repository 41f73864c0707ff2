// What a save's outcome is said as, in each voice, from one table: the
// dialogue's Shift_JIS lines, and the list modes' text in the user's
// language with their exit status. A new SaveError is one row there.
#pragma once

#include <string>
#include <vector>

#include "console/own_text.h"
#include "target/file_system.h"
#include "target/replacement.h"

// What the save's words fill in.
struct SaveFacts {
  FileFault fault = FileFault::none;  // the host's reason, where it gave one
  LostPrivileges lost;                // with privileges_lost: which
  int changed = 0;                    // the entries a list mode changed
  bool retry_may_work = false;        // with changed_during_save: another e may save
  std::vector<std::string> others_files;  // with others_file_moved: where the other program's files are, shown
};

// True when the file holds the new bytes after the save.
bool save_wrote(SaveError error);
// A list mode's exit status after the save: 0 saved, 1 not saved, 3 saved
// but not confirmed by the disk or without a privilege.
int save_status(SaveError error);
// The dialogue's lines for the outcome, without the reason's line; where
// the file's line follows them, the caller shows the file's name there.
struct DialogueSaveWords {
  std::string lines;
  bool file_line_follows = false;
};
DialogueSaveWords dialogue_save_words(SaveError error, const SaveFacts& facts);
// The list modes' text for the outcome, the target's name at its mark.
OwnText own_save_text(SaveError error, const SaveFacts& facts);
