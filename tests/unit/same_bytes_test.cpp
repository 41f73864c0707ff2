#include "target/same_bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One byte changed at each place a word-wise comparison treats apart: the
// first and last byte of a word, of a group of words and of the tail.
TEST(SameBytes, FindsOneChangedByteAnywhere) {
  for (std::size_t size : {1, 7, 8, 31, 32, 33, 60000}) {
    std::vector<std::uint8_t> image(size);
    for (std::size_t at = 0; at < size; ++at) image[at] = static_cast<std::uint8_t>(at * 7);
    EXPECT_TRUE(same_bytes(image, image)) << size;
    for (std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{31}, std::size_t{32},
                           size / 2, size - 1}) {
      if (at >= size) continue;
      std::vector<std::uint8_t> changed = image;
      changed[at] ^= 0x80;
      EXPECT_FALSE(same_bytes(image, changed)) << size << " bytes, changed at " << at;
    }
  }
}

TEST(SameBytes, RangesOfOtherSizesDiffer) {
  std::vector<std::uint8_t> bytes(40, 'A');
  std::span<const std::uint8_t> all(bytes);
  EXPECT_FALSE(same_bytes(all, all.first(39)));
  EXPECT_FALSE(same_bytes(all.first(0), all.first(1)));
  EXPECT_TRUE(same_bytes(all.first(0), all.subspan(40)));
}

}  // namespace
