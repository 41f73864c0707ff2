// Loading and saving through a file system in memory: the call pattern, and
// the faults a real disk will not produce on demand.
#include "target/target_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct MemoryFiles final : public FileSystem {
  std::optional<std::vector<std::uint8_t>> file;  // kx.exe, when it exists
  std::int64_t reported_size = -2;                // -2: the file's own size
  std::vector<std::size_t> read_calls;
  std::vector<std::size_t> write_calls;
  std::optional<std::size_t> fail_write_call;     // this write call fails
  std::optional<std::size_t> short_read_call;     // this read call returns one byte less
  bool committed = false;
  std::vector<std::uint8_t> written;

  std::int64_t file_size(const char*) override {
    if (!file) return -1;
    return reported_size == -2 ? static_cast<std::int64_t>(file->size()) : reported_size;
  }

  struct Reader final : FileReader {
    MemoryFiles& files;
    std::size_t at = 0;
    explicit Reader(MemoryFiles& f) : files(f) {}
    long read(std::uint8_t* buffer, std::size_t count) override {
      std::size_t call = files.read_calls.size();
      files.read_calls.push_back(count);
      std::size_t take = std::min(count, files.file->size() - at);
      if (files.short_read_call == call && take > 0) --take;
      std::memcpy(buffer, files.file->data() + at, take);
      at += take;
      return static_cast<long>(take);
    }
  };
  std::unique_ptr<FileReader> open_for_reading(const char*) override {
    if (!file) return nullptr;
    return std::make_unique<Reader>(*this);
  }

  struct Replacement final : FileReplacement {
    MemoryFiles& files;
    explicit Replacement(MemoryFiles& f) : files(f) {}
    bool write(const std::uint8_t* bytes, std::size_t count) override {
      std::size_t call = files.write_calls.size();
      files.write_calls.push_back(count);
      if (files.fail_write_call == call) return false;
      files.written.insert(files.written.end(), bytes, bytes + count);
      return true;
    }
    bool commit() override {
      files.committed = true;
      files.file = files.written;
      return true;
    }
  };
  std::unique_ptr<FileReplacement> begin_replacing(const char*) override {
    return std::make_unique<Replacement>(*this);
  }
};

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
