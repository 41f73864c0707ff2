#include "target/find_bytes.h"

#include <algorithm>
#include <functional>

// Boyer-Moore-Horspool from the standard library: it skips ahead by up to the
// pattern's length at each mismatch, so images full of near-matches stay
// cheap, and it needs nothing of the host. Its worst case is the length of
// the range times that of the pattern, which the 38-byte signature bounds.
std::optional<std::size_t> find_bytes(std::span<const std::uint8_t> range,
                                      std::span<const std::uint8_t> pattern) {
  if (pattern.size() > range.size()) return std::nullopt;
  if (pattern.empty()) return 0;
  std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
  auto hit = std::search(range.begin(), range.end(), searcher);
  if (hit == range.end()) return std::nullopt;
  return static_cast<std::size_t>(hit - range.begin());
}
