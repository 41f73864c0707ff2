// One keystroke from a terminal, taken whole: an escape sequence from a
// cursor or function key, or a multi-byte character, is consumed entirely and
// answers with the first byte of its Shift_JIS form.
#pragma once

#include "console/dialogue.h"
#include "console/input_stream.h"

class Transcoder;

// Switches the terminal to reading single keys without echo, and back.
class KeystrokeMode {
 public:
  virtual ~KeystrokeMode() = default;
  virtual void enter() = 0;
  virtual void leave() = 0;
};

class TerminalKeys final : public KeyReader {
 public:
  // `typed_to_sjis` converts the terminal's characters; null on a Shift_JIS terminal.
  TerminalKeys(InputStream& input, KeystrokeMode& mode, const Transcoder* typed_to_sjis)
      : input_(input), mode_(mode), typed_to_sjis_(typed_to_sjis) {}

  int read_key() override;

 private:
  int decode_key();
  void skip_escape_sequence();
  int decode_character(int lead);

  InputStream& input_;
  KeystrokeMode& mode_;
  const Transcoder* typed_to_sjis_;
};
