// The console the dialogue runs on: standard input, the two output streams
// and, at a terminal, the reading of single keys. Each host hands over its
// ends and conversions; tests and the fuzzers hand over ends in memory.
// While a console lives, an internal fault writes out what it holds first.
#pragma once

#include <functional>
#include <memory>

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
};

class Console {
 public:
  explicit Console(ConsoleEnds ends);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Dialogue& dialogue() { return dialogue_; }
  // Writes out what the output streams hold.
  void flush();
  // True once some output could not be written, to either stream.
  bool lost_output() const { return output_.lost_output() || errors_.lost_output(); }

 private:
  InputStream input_;
  OutputStream output_;
  OutputStream errors_;
  std::unique_ptr<KeyReader> keys_;
  Dialogue dialogue_;
};
