#include "target/find_bytes.h"

#include <string.h>

// glibc's memmem is linear in the worst case, which matters for images full
// of near-matches of the pattern's first bytes.
std::optional<std::size_t> find_bytes(std::span<const std::uint8_t> range,
                                      std::span<const std::uint8_t> pattern) {
  if (pattern.size() > range.size()) return std::nullopt;
  if (pattern.empty()) return 0;
  const void* hit = ::memmem(range.data(), range.size(), pattern.data(), pattern.size());
  if (hit == nullptr) return std::nullopt;
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - range.data());
}
