#include "console/output_stream.h"

#include <algorithm>
#include <string>

#include "console/transcoder.h"

namespace {
void write_text(ByteSink& sink, std::string_view text) {
  sink.write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
}  // namespace

void OutputStream::print(std::string_view text) {
  if (terminal_) {
    if (to_terminal_ != nullptr) {
      write_text(sink_, to_terminal_->convert_for_display(text));
    } else {
      write_text(sink_, text);
    }
    return;
  }
  while (!text.empty()) {
    std::size_t take = std::min(text.size(), block_size - used_);
    std::copy_n(text.data(), take, block_.data() + used_);
    used_ += take;
    text.remove_prefix(take);
    if (used_ == block_size) flush();
  }
}

void OutputStream::flush() {
  if (used_ == 0) return;
  sink_.write(block_.data(), used_);
  used_ = 0;
}
