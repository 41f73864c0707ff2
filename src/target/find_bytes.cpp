#include "target/find_bytes.h"

std::optional<std::size_t> BytePattern::find_in(std::span<const std::uint8_t> range) const {
  const std::size_t length = pattern_.size();
  if (length > range.size()) return std::nullopt;
  if (length == 0) return 0;
  const std::size_t last = length - 1;
  for (std::size_t start = 0; start + length <= range.size(); start += skip_[range[start + last]]) {
    // From the pattern's end, where the window's last byte already chose the skip.
    for (std::size_t scan = last; range[start + scan] == pattern_[scan]; --scan) {
      if (scan == 0) return start;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> find_bytes(std::span<const std::uint8_t> range,
                                      std::span<const std::uint8_t> pattern) {
  return BytePattern(pattern).find_in(range);
}
