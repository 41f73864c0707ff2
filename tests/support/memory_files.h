// kx.exe in memory, with the call pattern recorded and faults on demand.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "target/file_system.h"

struct MemoryFiles final : public FileSystem {
  std::optional<std::vector<std::uint8_t>> file;  // kx.exe, when it exists
  std::int64_t reported_size = -2;                // -2: the file's own size
  std::vector<std::size_t> read_calls;
  std::vector<std::size_t> write_calls;
  std::optional<std::size_t> fail_write_call;     // this write call fails
  std::optional<std::size_t> short_read_call;     // this read call returns one byte less
  bool committed = false;
  std::vector<std::uint8_t> written;
  FileStamp stamp{1, 1, 0, 0, 0};                  // kx.exe's stamp as the reader reports it
  std::optional<ReplaceRefusal> refuse_replacing;  // the replacement does not begin
  std::optional<FileStamp> last_expected;          // what the last replacement was asked to go over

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
      if (take > 0) std::memcpy(buffer, files.file->data() + at, take);
      at += take;
      return static_cast<long>(take);
    }
    FileStamp stamp() const override { return files.stamp; }
  };
  std::unique_ptr<FileReader> open_for_reading(const char*) override {
    if (!file) return nullptr;
    return std::make_unique<Reader>(*this);
  }

  struct Replacement final : FileReplacement {
    MemoryFiles& files;
    explicit Replacement(MemoryFiles& f) : files(f) { files.written.clear(); }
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
    std::optional<FileStamp> stamp_after_failure() const override { return std::nullopt; }
  };
  ReplacementStart begin_replacing(const char*, const FileStamp& expected) override {
    last_expected = expected;
    if (refuse_replacing) return {nullptr, *refuse_replacing};
    return {std::make_unique<Replacement>(*this)};
  }
};
