#include "console/output_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/transcoder.h"


namespace {
// The text with each byte that would act on a terminal rather than show (a
// control but tab and newline, DEL) as "?", one column as the byte was: a
// stored name cannot move the cursor or clear the screen. None of these
// bytes is part of a double-byte code.
std::string without_terminal_controls(std::string_view text) {
  std::string shown(text);
  std::replace_if(
      shown.begin(), shown.end(),
      [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == '\x7f'; }, '?');
  return shown;
}
}  // namespace

void OutputStream::print(std::string_view text) {
  if (!terminal_) return print_as_is(text);
  std::string shown = without_terminal_controls(text);
  if (to_terminal_ != nullptr) return write_text(to_terminal_->convert_for_display(shown));
  print_as_is(shown);  // a Shift_JIS terminal takes the bytes themselves
}

void OutputStream::print_as_is(std::string_view text) {
  if (terminal_) {
    std::optional<std::string> converted =
        utf8_to_terminal_ != nullptr ? utf8_to_terminal_->convert_exactly(text) : std::nullopt;
    write_text(converted ? *converted : std::string(text));
    return;
  }
  while (!text.empty()) {
    std::size_t take = std::min(text.size(), block_size - used_);
    std::memcpy(block_.data() + used_, text.data(), take);
    used_ += take;
    text.remove_prefix(take);
    if (used_ == block_size) flush();
  }
}

void OutputStream::flush() {
  if (used_ == 0) return;
  write_text(std::string_view(reinterpret_cast<const char*>(block_.data()), used_));
  used_ = 0;
}

// What the host does not take is remembered, and the session goes on.
void OutputStream::write_text(std::string_view text) {
  if (!sink_.write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) lost_ = true;
}
