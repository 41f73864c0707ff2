// A text of tamiro's own, as opposed to the dialogue's: the help, the usage
// errors and the list modes' messages. Each is held in both languages, as
// Shift_JIS bytes like every text of the program, and goes out in the user's
// language and encoding (console/own_voice).
#pragma once

#include <string>

// Where an own text holds the user's own text (a file's name, a path, the
// editor's command), which is in the user's encoding already and goes in
// after the text is converted to it. No Shift_JIS character holds the byte.
inline constexpr char user_text_mark = '\x01';

struct OwnText {
  std::string english;
  std::string japanese;

  const std::string& in(bool in_japanese) const { return in_japanese ? japanese : english; }
};
