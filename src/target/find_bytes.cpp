#include "target/find_bytes.h"

#include <cstring>

std::optional<std::size_t> find_bytes(std::span<const std::uint8_t> range,
                                      std::span<const std::uint8_t> pattern) {
  if (pattern.size() > range.size()) return std::nullopt;
  if (pattern.empty()) return 0;
  const std::uint8_t* begin = range.data();
  const std::size_t last = range.size() - pattern.size();  // last start where it fits
  for (std::size_t at = 0; at <= last;) {
    // Jump to the next candidate first byte, then compare the rest.
    const void* hit = std::memchr(begin + at, pattern[0], last - at + 1);
    if (hit == nullptr) return std::nullopt;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - begin);
    if (std::memcmp(begin + at + 1, pattern.data() + 1, pattern.size() - 1) == 0) return at;
    ++at;
  }
  return std::nullopt;
}
