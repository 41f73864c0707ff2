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
  // `utf8_to_terminal`, where given, carries UTF-8 text to a terminal that
  // takes another form (a Windows console takes UTF-16).
  OutputStream(ByteSink& sink, bool terminal, const Transcoder* to_terminal,
               const Transcoder* utf8_to_terminal = nullptr)
      : sink_(sink), terminal_(terminal), to_terminal_(to_terminal), utf8_to_terminal_(utf8_to_terminal) {}
  ~OutputStream() { flush(); }
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // One print call's worth of Shift_JIS text.
  void print(std::string_view text);
  // Text in the user's own encoding already (UTF-8, or Shift_JIS under a
  // Shift_JIS locale), never converted but to reach a console.
  void print_as_is(std::string_view bytes);
  // A name in the dialogue: its Shift_JIS form, or, at a console that takes
  // Unicode, the name in the user's encoding (UTF-8), so that what Shift_JIS
  // cannot hold still shows as itself there.
  void print_name(std::string_view shift_jis_form, std::string_view user_form);
  void flush();
  // True once the host refused to take some of the output.
  bool lost_output() const { return lost_; }
  // Why the first refused write was refused.
  FileFault lost_fault() const { return lost_fault_; }
  bool at_terminal() const { return terminal_; }

 private:
  void write_text(std::string_view text);
  // False where the converter has no one-pass showing; nothing is written then.
  bool show_in_one_pass(std::string_view text);

  ByteSink& sink_;
  bool terminal_;
  const Transcoder* to_terminal_;
  const Transcoder* utf8_to_terminal_;
  std::array<std::uint8_t, block_size> block_{};
  std::size_t used_ = 0;
  bool lost_ = false;
  FileFault lost_fault_ = FileFault::none;
};
