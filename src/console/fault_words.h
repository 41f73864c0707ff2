// Why a file could not be opened, read, written or run, in each voice, from
// one table: a new FileFault is one row there, with the words of every voice.
#pragma once

#include <string_view>

#include "target/file_system.h"

enum class ReasonVoice {
  // The dialogue's reason line after a failed load or save (and the list
  // modes' Japanese, which show the dialogue's lines): a sentence on a line
  // of its own, with room to name what stands in the way.
  dialogue,
  // tamiro's own texts, where the reason is a clause beside the file's name:
  // a few words, so that the line fits.
  japanese,
  english,  // tamiro's own texts in English, in every mode
};

// The fault's words in that voice, as Shift_JIS in the Japanese voices;
// empty where the voice gives no reason (the host gave none a user can act
// on).
std::string_view fault_words(FileFault fault, ReasonVoice voice);
