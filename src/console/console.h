// The console the dialogue runs on: standard input, the two output streams
// and, at a terminal, the reading of single keys. Each host hands over its
// ends and conversions; tests and the fuzzers hand over ends in memory.
// While a console lives, an internal fault writes out what it holds first.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/byte_stream.h"
#include "console/dialogue.h"
#include "console/input_stream.h"
#include "console/output_stream.h"

class Transcoder;

// The host's ends of the three standard streams, and what a terminal adds.
struct ConsoleEnds {
  ByteSource& input;
  ByteSink& output;
  ByteSink& errors;
  bool output_terminal = false;  // written at once, not in blocks
  bool errors_terminal = false;
  const Transcoder* for_display = nullptr;  // Shift_JIS to a terminal's set; null: bytes as they are
  const Transcoder* from_typing = nullptr;  // typed lines to Shift_JIS; null: kept as they are
  // Makes the reader of single keys for a terminal on standard input, over
  // the console's own input stream; empty or null: keys come from the stream.
  std::function<std::unique_ptr<KeyReader>(InputStream&)> make_keys = nullptr;
  const Transcoder* utf8_for_display = nullptr;  // UTF-8 to a terminal that takes another form
};

class Console {
 public:
  explicit Console(ConsoleEnds ends);
  ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Dialogue& dialogue() { return dialogue_; }
  // Text already in the encoding it is meant for, never converted: the
  // list modes' text and messages.
  void output_as_is(std::string_view bytes) { output_.print_as_is(bytes); }
  void errors_as_is(std::string_view bytes) { errors_.print_as_is(bytes); }
  // All that is left of standard input, as raw bytes (a Ctrl-Z is no end
  // here), up to one byte past most_text_bytes; empty after an error.
  std::optional<std::string> read_all_input();
  // Writes out what the output streams hold.
  void flush();
  bool errors_at_terminal() const { return errors_.at_terminal(); }
  // True once some output could not be written, to either stream.
  bool lost_output() const { return output_.lost_output() || errors_.lost_output(); }
  // Why, as standard output's refusal says, else standard error's.
  FileFault lost_output_fault() const {
    return output_.lost_output() ? output_.lost_fault() : errors_.lost_fault();
  }

 private:
  ByteSource& source_;
  InputStream input_;
  OutputStream output_;
  OutputStream errors_;
  std::unique_ptr<KeyReader> keys_;
  Dialogue dialogue_;
};
