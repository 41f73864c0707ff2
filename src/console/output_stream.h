// One of the two output streams. Towards a terminal every print is written at
// once, converted for the terminal when a converter is given; redirected
// output is collected and written in blocks of 512 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/byte_stream.h"

class Transcoder;

class OutputStream {
 public:
  static constexpr std::size_t block_size = 512;

  // `terminal` selects the write-at-once mode; `to_terminal` may be null.
  OutputStream(ByteSink& sink, bool terminal, const Transcoder* to_terminal)
      : sink_(sink), terminal_(terminal), to_terminal_(to_terminal) {}
  ~OutputStream() { flush(); }
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // One print call's worth of Shift_JIS text.
  void print(std::string_view text);
  void flush();
  // True once the host refused to take some of the output.
  bool lost_output() const { return lost_; }

 private:
  void write_text(std::string_view text);

  ByteSink& sink_;
  bool terminal_;
  const Transcoder* to_terminal_;
  std::array<std::uint8_t, block_size> block_{};
  std::size_t used_ = 0;
  bool lost_ = false;
};
