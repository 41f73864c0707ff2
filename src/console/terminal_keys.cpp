#include "console/terminal_keys.h"

#include <optional>
#include <string>

#include "shift_jis/codec.h"
#include "console/transcoder.h"

namespace {
constexpr int escape = 0x1B;
constexpr int follow_up_ms = 50;       // the bytes of one key arrive together
constexpr int longest_sequence = 32;   // bytes of an escape sequence we consume at most
constexpr int no_answer = 0;           // a key Shift_JIS cannot hold answers no
constexpr std::size_t longest_character = 4;  // bytes of one character in any terminal set

class ModeGuard {
 public:
  explicit ModeGuard(KeystrokeMode& mode) : mode_(mode) { mode_.enter(); }
  ~ModeGuard() { mode_.leave(); }
  ModeGuard(const ModeGuard&) = delete;
  ModeGuard& operator=(const ModeGuard&) = delete;

 private:
  KeystrokeMode& mode_;
};
}  // namespace

int TerminalKeys::read_key() {
  ModeGuard guard(mode_);
  return decode_key();
}

int TerminalKeys::decode_key() {
  int first = input_.next_byte();
  if (first == InputStream::end_of_input) return first;
  if (first == escape) {
    skip_escape_sequence();
    return escape;
  }
  if (typed_to_sjis_ == nullptr) {
    if (!shift_jis::is_lead(first)) return first;
    int trail = input_.next_byte_within(follow_up_ms);
    return trail == InputStream::end_of_input ? first : shift_jis::code(first, trail);
  }
  if (first < 0x80) return first;
  return decode_character(first);
}

// CSI sequences end in a byte from '@' to '~'; SS3 sequences take one more
// byte; anything else after ESC is an Alt-modified key of one byte.
void TerminalKeys::skip_escape_sequence() {
  int next = input_.next_byte_within(follow_up_ms);
  if (next == '[') {
    for (int taken = 0; taken < longest_sequence; ++taken) {
      int byte = input_.next_byte_within(follow_up_ms);
      if (byte == InputStream::end_of_input || (byte >= 0x40 && byte <= 0x7E)) return;
    }
  } else if (next == 'O') {
    input_.next_byte_within(follow_up_ms);
  }
}

// Takes bytes until they form one character of the terminal's set.
int TerminalKeys::decode_character(int lead) {
  std::string character(1, static_cast<char>(lead));
  for (;;) {
    std::optional<std::string> sjis = typed_to_sjis_->convert_exactly(character);
    if (sjis) return shift_jis::code_of(*sjis, no_answer);
    if (character.size() == longest_character) return no_answer;
    int byte = input_.next_byte_within(follow_up_ms);
    if (byte == InputStream::end_of_input) return no_answer;
    character.push_back(static_cast<char>(byte));
  }
}
