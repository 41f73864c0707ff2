// The keystroke decoder, fed byte by byte from memory with the times at which
// the bytes arrive: escape sequences and multi-byte characters are taken
// whole, and what belongs to the next key is left for it.
#include "console/terminal_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "console/shift_jis_transcoders.h"

namespace {

// Pieces of input, each arriving some milliseconds after the one before.
class TimedSource final : public ByteSource {
 public:
  struct Piece {
    int after_ms;
    std::string bytes;
  };
  explicit TimedSource(std::vector<Piece> pieces) : pieces_(pieces.begin(), pieces.end()) {}

  // Hands out bytes of one piece at a time, even with room for more, so a sequence sent in pieces
  // reaches the decoder in pieces. A return of 0 means the end of input, so no piece may be empty.
  long read(std::uint8_t* buffer, std::size_t capacity) override {
    if (pieces_.empty()) return 0;
    Piece& piece = pieces_.front();  // a blocking read waits for it
    std::size_t take = std::min(capacity, piece.bytes.size());
    std::memcpy(buffer, piece.bytes.data(), take);
    piece.bytes.erase(0, take);
    if (piece.bytes.empty()) pieces_.pop_front();
    return static_cast<long>(take);
  }
  // No real time passes: each wait is taken off the front piece's delay. A piece due after 100 ms
  // is not ready within 30, which leaves 70, so a further wait of 70 finds it.
  bool ready_within(int milliseconds) override {
    if (pieces_.empty()) return true;  // the end is ready at once
    Piece& piece = pieces_.front();
    if (piece.after_ms <= milliseconds) {
      piece.after_ms = 0;
      return true;
    }
    piece.after_ms -= milliseconds;
    return false;
  }

 private:
  std::deque<Piece> pieces_;
};

// Counts the calls instead of touching a terminal, so the test can see that entering and leaving
// are paired.
struct CountingMode final : KeystrokeMode {
  int entered = 0;
  int left = 0;
  void enter() override { ++entered; }
  void leave() override { ++left; }
};

enum class Terminal { utf8, shift_jis };

struct KeyCase {
  const char* name;
  Terminal terminal;
  std::vector<TimedSource::Piece> input;
  // A two-byte character is one number with its lead byte high: 93 FA is 0x93FA.
  int answer;
  std::string left_for_later;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The delays bound how long the decoder waits for more: gaps of 20 and 30 ms are waited out, but
// after 100 ms a lone ESC is the whole key and q is left. A cut-off UTF-8 character answers 0, as
// does one with no Shift_JIS form; a cut-off Shift_JIS lead byte answers itself.
const KeyCase key_cases[] = {
    {"plain_key", Terminal::utf8, {{0, "Yq"}}, 'Y', "q"},
    {"cursor_key", Terminal::utf8, {{0, "\x1b[Aq"}}, 0x1B, "q"},
    {"function_key_ss3", Terminal::utf8, {{0, "\x1bOPq"}}, 0x1B, "q"},
    {"function_key_with_number", Terminal::utf8, {{0, "\x1b[15~q"}}, 0x1B, "q"},
    {"alt_key", Terminal::utf8, {{0, "\x1bxq"}}, 0x1B, "q"},
    {"escape_alone", Terminal::utf8, {{0, "\x1b"}, {100, "q"}}, 0x1B, "q"},
    {"sequence_arriving_in_pieces", Terminal::utf8, {{0, "\x1b"}, {20, "[1"}, {20, "5~"}, {0, "q"}}, 0x1B, "q"},
    // Only 32 bytes after ESC [ are taken; the rest of an overlong one comes as keys.
    {"overlong_sequence", Terminal::utf8, {{0, "\x1b[" + std::string(40, '1') + "~"}}, 0x1B,
     std::string(8, '1') + "~"},
    {"kanji", Terminal::utf8, {{0, "日q"}}, 0x93FA, "q"},
    {"kanji_split", Terminal::utf8, {{0, "\xE6"}, {30, "\x97\xA5"}, {0, "q"}}, 0x93FA, "q"},
    {"full_width_y", Terminal::utf8, {{0, "ｙq"}}, 0x8299, "q"},
    {"hiragana_n", Terminal::utf8, {{0, "ん"}}, 0x82F1, ""},
    {"kanji_cut_off", Terminal::utf8, {{0, "\xE6"}, {100, "\x97\xA5"}}, 0, "\x97\xA5"},
    {"half_width_n", Terminal::utf8, {{0, "ﾝ"}}, 0xDD, ""},
    {"emoji_has_no_shift_jis_form", Terminal::utf8, {{0, "😀q"}}, 0, "q"},
    {"shift_jis_pair", Terminal::shift_jis, {{0, "\x93\xFAq"}}, 0x93FA, "q"},
    {"shift_jis_lead_cut_off", Terminal::shift_jis, {{0, "\x93"}, {100, "q"}}, 0x93, "q"},
    {"shift_jis_single_byte", Terminal::shift_jis, {{0, "\xDDq"}}, 0xDD, "q"},
    {"end_of_input", Terminal::utf8, {}, InputStream::end_of_input, ""},
};

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, DecodeOneKeyAndLeaveTheRest) {
  const KeyCase& c = GetParam();
  TimedSource source(c.input);
  InputStream input(source);
  CountingMode mode;
  std::unique_ptr<Transcoder> utf8 = open_utf8_to_shift_jis();
  // Without a transcoder the bytes are taken as Shift_JIS already. keys gets only a plain pointer,
  // so utf8 must outlive it.
  TerminalKeys keys(input, mode, c.terminal == Terminal::utf8 ? utf8.get() : nullptr);
  EXPECT_EQ(keys.read_key(), c.answer);
  EXPECT_EQ(mode.entered, 1);
  EXPECT_EQ(mode.left, 1) << "the terminal is given back";
  std::string rest;
  // The rest is read through input, not source, because input may have taken more bytes from
  // source than the key used.
  for (int byte = input.next_byte(); byte != InputStream::end_of_input; byte = input.next_byte()) {
    rest.push_back(static_cast<char>(byte));
  }
  EXPECT_EQ(rest, c.left_for_later);
}

INSTANTIATE_TEST_SUITE_P(Keystrokes, Keys, testing::ValuesIn(key_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
