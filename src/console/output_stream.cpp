#include "console/output_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "console/transcoder.h"
#include "shift_jis/codec.h"


namespace {
// A byte that would act on a terminal rather than show: a control but tab and
// newline.
bool acts_on_a_terminal(char c) { return shift_jis::is_control(static_cast<unsigned char>(c)) && c != '\t' && c != '\n'; }
}  // namespace

// At a terminal each byte that would act on it shows as "?", one column as
// the byte was: a stored name cannot move the cursor or clear the screen.
void OutputStream::print(std::string_view text) {
  if (!terminal_) return print_as_is(text);
  if (to_terminal_ != nullptr && show_in_one_pass(text)) return;
  std::string shown;
  if (std::any_of(text.begin(), text.end(), acts_on_a_terminal)) {
    shown.assign(text);
    std::replace_if(shown.begin(), shown.end(), acts_on_a_terminal, '?');
    text = shown;
  }
  if (to_terminal_ != nullptr) return write_text(to_terminal_->convert_for_display(text));
  print_as_is(text);  // a terminal without a converter takes the bytes themselves
}

// Converted and filtered into one buffer, written as it fills: a listing of
// a whole block takes a few writes, each of a piece of whole characters.
bool OutputStream::show_in_one_pass(std::string_view text) {
  constexpr std::size_t most_room = 64 * 1024;
  std::size_t room = std::min(most_room, (text.size() + 1) * Transcoder::shown_room_per_byte);
  std::unique_ptr<char[]> shown(new char[room]);
  do {
    std::optional<std::size_t> length = to_terminal_->show(text, shown.get(), room);
    if (!length) return false;
    write_text(std::string_view(shown.get(), *length));
  } while (!text.empty());
  return true;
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

void OutputStream::print_name(std::string_view shift_jis_form, std::string_view user_form) {
  if (terminal_ && utf8_to_terminal_ != nullptr) return print_as_is(user_form);
  print(shift_jis_form);
}

void OutputStream::flush() {
  if (used_ == 0) return;
  write_text(std::string_view(reinterpret_cast<const char*>(block_.data()), used_));
  used_ = 0;
}

// What the host does not take is remembered, and the session goes on.
void OutputStream::write_text(std::string_view text) {
  if (sink_.write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) return;
  if (!lost_) lost_fault_ = sink_.fault();
  lost_ = true;
}
