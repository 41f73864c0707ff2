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
  image.bytes()[40000] ^= 1;
  files.fail_write_call = 1;
  EXPECT_EQ(image.save(files), SaveError::write_failed);
  EXPECT_FALSE(files.committed);
  // The image is kept whole in memory: the next attempt writes all of it.
  files.fail_write_call.reset();
  ASSERT_EQ(image.save(files), SaveError::none);
  std::vector<std::uint8_t> changed = pattern(60000);
  changed[40000] ^= 1;
  EXPECT_EQ(files.file, changed);
}

}  // namespace

namespace {

TEST(TargetImage, SaveGoesOnlyOverTheFileAsItWasLoaded) {
  MemoryFiles files;
  files.file = pattern(1000);
  files.stamp = FileStamp{7, 42, 1000, 1700000000, 1700000001};
  TargetImage image;
  ASSERT_EQ(image.load(files), LoadError::none);
  image.bytes()[10] ^= 1;
  for (auto [fault, error] : std::vector<std::pair<FileFault, SaveError>>{
           {FileFault::read_only, SaveError::cannot_open},
           {FileFault::denied, SaveError::cannot_open},
           {FileFault::in_use, SaveError::cannot_open},
           {FileFault::not_a_file, SaveError::changed},
           {FileFault::io_error, SaveError::write_failed}}) {
    files.refuse_opening = fault;
    EXPECT_EQ(image.save(files), error);
  }
  EXPECT_TRUE(files.write_calls.empty()) << "a refused save writes nothing";
  // A refusal leaves the image as it was: a later save writes the change.
  files.refuse_opening.reset();
  ASSERT_EQ(image.save(files), SaveError::none);
  std::vector<std::uint8_t> changed = pattern(1000);
  changed[10] ^= 1;
  EXPECT_EQ(files.file, changed);
}

// Where a rename cannot keep the file what it is, the save rewrites it in
// place: one write from the first byte that differs to the last, never a
// shorter file.
TEST(TargetImage, RewriteInPlaceWritesOnlyTheChangedRuns) {
  struct Case {
    const char* name;
    bool several_links;
    SiblingOutcome sibling;
    CommitOutcome commit;
    bool unreadable;
    std::vector<std::size_t> offsets;
  };
  for (const Case& c : std::vector<Case>{
           {"hard_links", true, SiblingOutcome::made, CommitOutcome::done, false, {10}},
           {"folder_takes_no_new_file", false, SiblingOutcome::rewrite_in_place, CommitOutcome::done, false, {10}},
           {"sibling_cannot_be_its_twin", false, SiblingOutcome::made, CommitOutcome::rewrite_in_place, false, {10}},
           {"unreadable_file_is_written_whole", true, SiblingOutcome::made, CommitOutcome::done, true, {0}}}) {
    MemoryFiles files;
    files.file = pattern(60000);
    if (c.several_links) files.stamp.links = 2;
    TargetImage image;
    ASSERT_EQ(image.load(files), LoadError::none) << c.name;
    image.bytes()[10] ^= 1;
    image.bytes()[40000] ^= 1;
    image.bytes()[40001] ^= 1;
    files.sibling_outcome = c.sibling;
    files.commit_outcome = c.commit;
    files.on_disk_unreadable = c.unreadable;
    ASSERT_EQ(image.save(files), SaveError::none) << c.name;
    EXPECT_EQ(files.in_place_offsets, c.offsets) << c.name << ": one write in place";
    EXPECT_EQ(*files.file, std::vector<std::uint8_t>(image.bytes().begin(), image.bytes().end())) << c.name;
  }
}

TEST(TargetImage, SiblingThatCannotBeMadeFailsTheSave) {
  MemoryFiles files;
  files.file = pattern(1000);
  TargetImage image;
  ASSERT_EQ(image.load(files), LoadError::none);
  image.bytes()[10] ^= 1;
  files.sibling_outcome = SiblingOutcome::failed;
  EXPECT_EQ(image.save(files), SaveError::write_failed);
  EXPECT_TRUE(files.write_calls.empty());
  EXPECT_EQ(files.file, pattern(1000));
}

}  // namespace

namespace {

// A file written to while it is read is read again, up to three times in all.
TEST(TargetImage, FileChangedDuringTheReadIsReadAgain) {
  for (auto [changes, result] : std::vector<std::pair<int, LoadError>>{
           {0, LoadError::none}, {2, LoadError::none}, {3, LoadError::read_failed}}) {
    MemoryFiles files;
    files.file = pattern(60000);
    files.changes_during_read = changes;
    TargetImage image;
    EXPECT_EQ(image.load(files), result) << changes;
    std::size_t reads_per_attempt = 2;
    EXPECT_EQ(files.read_calls.size(), reads_per_attempt * static_cast<std::size_t>(std::min(changes + 1, 3)))
        << changes;
  }
}

// The stamp can miss a change of the same size within one clock tick; the
// bytes cannot.
TEST(TargetImage, FileThatNoLongerHoldsWhatWasLoadedIsRefused) {
  MemoryFiles files;
  files.file = pattern(1000);
  TargetImage image;
  ASSERT_EQ(image.load(files), LoadError::none);
  image.bytes()[10] ^= 1;
  std::vector<std::uint8_t> theirs = pattern(1000);
  theirs[500] ^= 1;
  files.changed_by_another = theirs;
  EXPECT_EQ(image.save(files), SaveError::changed);
  EXPECT_TRUE(files.write_calls.empty());
  EXPECT_EQ(*files.file, theirs);
}

// A rewrite in place that could not keep the file as it must be writes
// nothing at all: one past the size limit, or one that would strip set-id
// bits or a capability that could not be set again.
TEST(TargetImage, RewriteInPlaceThatCannotKeepTheFileWritesNothing) {
  struct Case {
    const char* name;
    std::uint64_t size_limit;
    bool capability;
    FileFault reason;
  };
  for (const Case& c : {Case{"past_the_size_limit", 800, false, FileFault::too_large},
                        Case{"privileges_stripped", UINT64_MAX, true, FileFault::capability_held}}) {
    MemoryFiles files;
    files.file = pattern(1000);
    files.stamp.links = 2;
    TargetImage image;
    ASSERT_EQ(image.load(files), LoadError::none) << c.name;
    image.bytes()[900] ^= 1;
    files.size_limit = c.size_limit;
    files.privilege_facts.carried.capability = c.capability;
    EXPECT_EQ(image.save(files), SaveError::write_failed) << c.name;
    EXPECT_EQ(image.last_save_fault(), c.reason) << c.name << ": the reason";
    EXPECT_TRUE(files.write_calls.empty()) << c.name;
    EXPECT_EQ(*files.file, pattern(1000)) << c.name;
  }
}

// A rewrite in place that fails part-way puts the old bytes back, and a
// second attempt goes over what is there.
TEST(TargetImage, RewriteInPlaceThatFailsPartWayPutsTheOldBytesBack) {
  MemoryFiles files;
  files.file = pattern(1000);
  files.stamp.links = 2;
  TargetImage image;
  ASSERT_EQ(image.load(files), LoadError::none);
  image.bytes()[100] ^= 1;
  image.bytes()[200] ^= 1;
  files.fail_write_call = 0;
  files.fail_part_way = true;
  EXPECT_EQ(image.save(files), SaveError::write_failed);
  EXPECT_EQ(files.write_calls.size(), 2u) << "the failed write, then the old bytes";
  EXPECT_EQ(*files.file, pattern(1000));
  files.fail_write_call.reset();
  ASSERT_EQ(image.save(files), SaveError::none);
  EXPECT_EQ(*files.file, std::vector<std::uint8_t>(image.bytes().begin(), image.bytes().end()));
}

}  // namespace
