// Buffered standard input shared by line reading and keystroke reading, so
// that a script of lines and keys is consumed in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/byte_stream.h"

class InputStream {
 public:
  static constexpr int end_of_input = -1;

  explicit InputStream(ByteSource& source) : source_(source) {}

  // The next byte, or end_of_input at the end, after a Ctrl-Z or an error.
  int next_byte();
  // As next_byte, but gives up with end_of_input when nothing arrives in time.
  // Buffered bytes are returned at once.
  int next_byte_within(int milliseconds);

  // Reads one line without its newline. A CR right before the LF is dropped,
  // a Ctrl-Z ends the input, and a last line without LF is still a line.
  // Only the first `keep` bytes of a long line are kept; the rest of that line
  // is consumed and dropped. Empty when the input ended before any byte was
  // read or an error occurred.
  std::optional<std::string> read_line(std::size_t keep);

 private:
  bool refill();

  ByteSource& source_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};
