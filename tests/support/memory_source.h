// Input from memory, handed out in pieces of a chosen size, with an optional
// read error once the bytes are used up.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "console/byte_stream.h"

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string bytes, std::size_t piece = 4096, bool fail_at_end = false)
      : bytes_(std::move(bytes)), piece_(piece), fail_at_end_(fail_at_end) {}
  long read(std::uint8_t* buffer, std::size_t capacity) override {
    ++reads;
    if (at_ == bytes_.size()) return fail_at_end_ ? -1 : 0;
    std::size_t take = std::min({capacity, piece_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, take);
    at_ += take;
    return static_cast<long>(take);
  }
  bool ready_within(int) override { return at_ < bytes_.size(); }
  int reads = 0;

 private:
  std::string bytes_;
  std::size_t piece_;
  bool fail_at_end_;
  std::size_t at_ = 0;
};
