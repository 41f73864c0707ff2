// The block view: fields read while checking a block come back empty outside
// the image, and an access of a checked block that would leave it stops the
// program only after what is buffered has been written out.
#include "target/config_block.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

TEST(ConfigBlockStored, FieldsOutsideTheImageAreEmpty) {
  std::vector<std::uint8_t> image(78, '3');  // ends inside the capacity field
  ConfigBlock block(image, 0);
  EXPECT_EQ(block.stored_version(), std::optional<std::uint8_t>('3'));
  EXPECT_EQ(block.stored_capacity(), std::nullopt);
  EXPECT_EQ(block.stored_count(), std::nullopt);
  ConfigBlock late(image, 70);  // a signature found near the end
  EXPECT_EQ(late.stored_version(), std::nullopt);
}

TEST(ConfigBlockFaultDeathTest, WritesOutWhatIsBufferedBeforeStopping) {
  std::vector<std::uint8_t> image(81, 0);  // capacity 0: no slot at all
  ConfigBlock block(image, 0, FaultHook{[](void*) { std::fputs("buffered output\n", stderr); }, nullptr});
  EXPECT_DEATH(block.slot(0), "buffered output\ntamiro: internal error: slot outside the block");
  // A field of a slot carries the block's hook.
  std::vector<std::uint8_t> wide(81 + 44, 0);
  wide[77] = 1;
  ConfigBlock one(wide, 0, FaultHook{[](void*) { std::fputs("buffered output\n", stderr); }, nullptr});
  EXPECT_DEATH(one.slot(0).file_name().assign(std::string(13, 'X')),
               "buffered output\ntamiro: internal error: text outside the block");
}

}  // namespace
