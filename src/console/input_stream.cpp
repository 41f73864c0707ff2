#include "console/input_stream.h"

namespace {
constexpr int ctrl_z = 0x1A;
}

bool InputStream::refill() {
  if (ended_ || failed_) return false;
  long got = source_.read(buffer_.data(), buffer_.size());
  if (got < 0) {
    failed_ = true;
    return false;
  }
  if (got == 0) {
    ended_ = true;
    return false;
  }
  position_ = 0;
  filled_ = static_cast<std::size_t>(got);
  return true;
}

int InputStream::next_byte() {
  if (position_ == filled_ && !refill()) return end_of_input;
  int byte = buffer_[position_++];
  if (byte == ctrl_z) {
    ended_ = true;
    position_ = filled_ = 0;
    return end_of_input;
  }
  return byte;
}

int InputStream::next_byte_within(int milliseconds) {
  if (position_ == filled_ && !ended_ && !failed_ && !source_.ready_within(milliseconds)) {
    return end_of_input;
  }
  return next_byte();
}

std::optional<std::string> InputStream::read_line(std::size_t keep) {
  std::string line;
  auto finish = [&line, keep] {
    if (line.size() > keep) line.resize(keep);
    return line;
  };
  bool read_any = false;
  bool cr_pending = false;  // the last byte read was a CR that was kept
  for (;;) {
    int byte = next_byte();
    if (byte == end_of_input) {
      if (failed_ || !read_any) return std::nullopt;
      return finish();
    }
    read_any = true;
    if (byte == '\n') {
      if (cr_pending) line.pop_back();
      return finish();
    }
    cr_pending = false;
    if (line.size() < keep + 1) {  // one more than kept, so a CR before LF still fits
      line.push_back(static_cast<char>(byte));
      cr_pending = byte == '\r';
    }
  }
}
