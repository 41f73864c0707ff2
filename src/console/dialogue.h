// The dialogue primitives every command uses: line input, the one-key yes/no
// question and the two output streams. Prompts and messages go to the error
// stream; only listing lines and one layout diagnostic go to the output stream.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/input_stream.h"
#include "console/output_stream.h"
#include "target/config_block.h"

class Transcoder;

// The ASCII upper-case rule: only a to z change. Commands and answers use it.
constexpr int to_upper_ascii(int byte) { return byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte; }

// Reads one keystroke from a terminal and gives its Shift_JIS form as one
// number (shift_jis::code), 0 for a key that has none, or
// InputStream::end_of_input.
class KeyReader {
 public:
  virtual ~KeyReader() = default;
  virtual int read_key() = 0;
};

// What a terminal on standard input adds to the dialogue.
struct TerminalInput {
  KeyReader* keys = nullptr;                  // null: keys come from the input stream
  const Transcoder* typed_to_sjis = nullptr;  // null: typed lines are kept as they are
};

// A name as the dialogue shows it: its Shift_JIS form, which the streams
// carry, and the name itself in the user's encoding, which a console that
// takes Unicode shows instead.
struct ShownName {
  std::string shift_jis;
  std::string name;
};

class Dialogue {
 public:
  static constexpr std::size_t line_text_max = 80;  // a line buffer holds 80 bytes and a NUL

  Dialogue(InputStream& input, OutputStream& errors, OutputStream& output, TerminalInput terminal = {})
      : input_(input), errors_(errors), output_(output), terminal_(terminal) {}

  // One line of at most 80 bytes, up to its first NUL; empty at the end of
  // input or on an input error, and from a script's BOM on.
  std::optional<std::string> read_line();
  // One keystroke: true for Y, y or half-width katakana ﾝ, and at a terminal
  // also for the full-width ｙ and Ｙ and the kana ん and ン that an input
  // method gives for the same key. Echoes the answer.
  bool ask_yes_no();

  // Prompts, messages and echoes: the error stream.
  void to_errors(std::string_view text);
  // A line that ends in a name: `line` holds the name's Shift_JIS form just
  // before its newline.
  void to_errors_ending_in(std::string_view line, const ShownName& name);
  // Listing lines and the layout diagnostic: the output stream.
  void to_output(std::string_view text);
  // What writes out both output streams before the program stops on a
  // fault of its own; valid while this dialogue lives.
  FaultHook flush_before_fault();

 private:
  void remember_prompt(std::string_view text);
  bool script_saved_as_utf8(std::string_view line);
  bool typed_as_shift_jis_and_cut(std::string_view line) const;
  // A key at a terminal, else the next byte of the input.
  int read_answer();

  InputStream& input_;
  OutputStream& errors_;
  OutputStream& output_;
  TerminalInput terminal_;
  std::string last_prompt_;  // what follows the last newline on the error stream
  bool read_a_line_ = false;
  bool ended_by_bom_ = false;  // the rest of a script saved as UTF-8 is never read
};
