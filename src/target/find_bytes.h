#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// A pattern made ready for Boyer-Moore-Horspool: it skips ahead by up to the
// pattern's length at each mismatch, so images full of near-matches stay
// cheap, and it needs nothing of the host. Its worst case is the length of
// the range times that of the pattern, which the 38-byte signature bounds.
// The skips are kept a byte each, so that the table is quick to fill, and a
// pattern known when the program is built has it filled then. A skip past
// 255 is cut to 255, which passes over no match.
class BytePattern {
 public:
  constexpr explicit BytePattern(std::span<const std::uint8_t> pattern) : pattern_(pattern) {
    const std::size_t length = pattern.size();
    skip_.fill(static_cast<std::uint8_t>(std::min(length, longest_skip)));
    for (std::size_t at = 0; at + 1 < length; ++at) {
      skip_[pattern[at]] = static_cast<std::uint8_t>(std::min(length - 1 - at, longest_skip));
    }
  }
  // The offset of the first occurrence of the pattern lying wholly inside `range`.
  std::optional<std::size_t> find_in(std::span<const std::uint8_t> range) const;

 private:
  static constexpr std::size_t longest_skip = 255;
  std::span<const std::uint8_t> pattern_;
  std::array<std::uint8_t, 256> skip_{};
};

// The offset of the first occurrence of `pattern` lying wholly inside `range`.
std::optional<std::size_t> find_bytes(std::span<const std::uint8_t> range,
                                      std::span<const std::uint8_t> pattern);
