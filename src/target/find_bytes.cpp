#include "target/find_bytes.h"

#include <algorithm>
#include <array>

// Boyer-Moore-Horspool: it skips ahead by up to the pattern's length at each
// mismatch, so images full of near-matches stay cheap, and it needs nothing
// of the host. Its worst case is the length of the range times that of the
// pattern, which the 38-byte signature bounds. The skips are kept a byte
// each: the standard library's searcher keeps a word each, and filling its
// table cost more than the search of a block at 4096. A skip past 255 is cut
// to 255, which passes over no match.
std::optional<std::size_t> find_bytes(std::span<const std::uint8_t> range,
                                      std::span<const std::uint8_t> pattern) {
  const std::size_t length = pattern.size();
  if (length > range.size()) return std::nullopt;
  if (length == 0) return 0;
  constexpr std::size_t longest_skip = 255;
  std::array<std::uint8_t, 256> skip;
  skip.fill(static_cast<std::uint8_t>(std::min(length, longest_skip)));
  for (std::size_t at = 0; at + 1 < length; ++at) {
    skip[pattern[at]] = static_cast<std::uint8_t>(std::min(length - 1 - at, longest_skip));
  }
  const std::size_t last = length - 1;
  for (std::size_t start = 0; start + length <= range.size(); start += skip[range[start + last]]) {
    // From the pattern's end, where the window's last byte already chose the skip.
    for (std::size_t scan = last; range[start + scan] == pattern[scan]; --scan) {
      if (scan == 0) return start;
    }
  }
  return std::nullopt;
}
