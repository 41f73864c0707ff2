// Loading and saving through a file system in memory: the call pattern, and
// the faults a real disk will not produce on demand.
#include "target/target_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/memory_files.h"

namespace {

std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

TEST(TargetImage, ReadsAndWritesInChunksOf32000) {
  for (auto [size, calls] : std::vector<std::pair<std::size_t, std::vector<std::size_t>>>{
           {60000, {32000, 28000}}, {32000, {32000}}, {32001, {32000, 1}}, {1, {1}}, {0, {}}}) {
    MemoryFiles files;
    files.file = pattern(size);
    TargetImage image;
    ASSERT_EQ(image.load(files), LoadError::none) << size;
    EXPECT_EQ(files.read_calls, calls) << size;
    ASSERT_EQ(image.save(files), SaveError::none) << size;
    EXPECT_EQ(files.write_calls, calls) << size;
    EXPECT_EQ(files.written, pattern(size)) << size;
  }
}

TEST(TargetImage, LoadChecksComeInOrder) {
  MemoryFiles missing;
  TargetImage image;
  EXPECT_EQ(image.load(missing), LoadError::cannot_open);

  MemoryFiles oversized;
  oversized.file = pattern(10);
  oversized.reported_size = 60001;
  EXPECT_EQ(image.load(oversized), LoadError::size_abnormal);
  EXPECT_TRUE(oversized.read_calls.empty()) << "an oversized file is never read";

  MemoryFiles shrunk;  // the file got shorter between the size query and the read
  shrunk.file = pattern(100);
  shrunk.reported_size = 200;
  EXPECT_EQ(image.load(shrunk), LoadError::read_failed);

  MemoryFiles short_read;
  short_read.file = pattern(60000);
  short_read.short_read_call = 1;
  EXPECT_EQ(image.load(short_read), LoadError::read_failed);
}

TEST(TargetImage, FailedWriteIsNeverCommitted) {
  MemoryFiles files;
  files.file = pattern(60000);
  TargetImage image;
  ASSERT_EQ(image.load(files), LoadError::none);
  files.fail_write_call = 1;
  EXPECT_EQ(image.save(files), SaveError::write_failed);
  EXPECT_FALSE(files.committed);
  EXPECT_EQ(files.file, pattern(60000));
}

}  // namespace

namespace {

TEST(TargetImage, SaveGoesOnlyOverTheFileAsItWasLoaded) {
  MemoryFiles files;
  files.file = pattern(1000);
  files.stamp = FileStamp{7, 42, 1000, 1700000000, 5};
  TargetImage image;
  ASSERT_EQ(image.load(files), LoadError::none);
  image.bytes()[10] ^= 1;
  for (auto [refusal, error] : std::vector<std::pair<ReplaceRefusal, SaveError>>{
           {ReplaceRefusal::cannot_open, SaveError::cannot_open},
           {ReplaceRefusal::changed, SaveError::changed},
           {ReplaceRefusal::failed, SaveError::write_failed}}) {
    files.refuse_replacing = refusal;
    EXPECT_EQ(image.save(files), error);
    EXPECT_EQ(files.last_expected, files.stamp);
  }
  EXPECT_EQ(files.file, pattern(1000));
}

}  // namespace
