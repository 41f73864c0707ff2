// kx.exe in memory, with the call pattern recorded and faults on demand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "target/file_system.h"

struct MemoryFiles final : public FileSystem {
  std::optional<std::vector<std::uint8_t>> file;  // kx.exe, when it exists
  std::int64_t reported_size = -2;                // -2: the file's own size
  std::vector<std::size_t> read_calls;
  std::vector<std::size_t> write_calls;           // through a sibling, or in place
  std::optional<std::size_t> fail_write_call;     // this write call fails
  bool fail_part_way = false;                     // and in place, half of its bytes land first
  std::optional<std::size_t> short_read_call;     // the file ends one byte early in this read call
  bool committed = false;
  std::vector<std::uint8_t> written;              // what the last sibling was given
  FileStamp stamp{1, 1, 0, 0, 0};                 // kx.exe's stamp, but for its size
  std::optional<ReplaceRefusal> refuse_replacing;  // the save cannot open the file
  std::optional<FileStamp> last_expected;          // what the last save was asked to go over
  bool several_links = false;                      // a save rewrites in place
  SiblingOutcome sibling_outcome = SiblingOutcome::made;
  CommitOutcome commit_outcome = CommitOutcome::done;  // what the sibling's commit gives
  bool privileges_kept = true;                     // set-id bits and capabilities survive a rewrite in place
  std::uint64_t size_limit = UINT64_MAX;           // the host's limit on a file's size
  bool on_disk_unreadable = false;                 // a rewrite in place cannot read the file back
  std::vector<std::size_t> in_place_offsets;       // where each in-place write went

  std::vector<std::string> candidates;             // several names answer: none is taken
  std::string last_path;                           // what the last search was given

  TargetSearch find_target(std::string_view path) override {
    last_path = path;
    if (!candidates.empty()) return {nullptr, candidates};
    return {std::make_unique<TargetPlace>(), {}};
  }

  int changes_during_read = 0;                     // so many loads see the file written to while they read
  std::vector<std::uint8_t> changed_by_another;    // when set, what the file holds once a save opens it

  // kx.exe's stamp now, with the size as the file system reports it.
  FileStamp current_stamp() const {
    FileStamp now = stamp;
    now.size = reported_size == -2 ? static_cast<std::int64_t>(file->size()) : reported_size;
    return now;
  }

  struct TargetFile final : ::TargetFile {
    MemoryFiles& files;
    explicit TargetFile(MemoryFiles& f) : files(f) {}
    std::optional<FileStamp> stamp() const override { return files.current_stamp(); }
    std::unique_ptr<FileReader> open_for_reading() override;
  };
  std::unique_ptr<::TargetFile> open_for_status(const TargetPlace&) override {
    if (!file) return nullptr;
    return std::make_unique<TargetFile>(*this);
  }

  struct Reader final : FileReader {
    MemoryFiles& files;
    std::size_t at = 0;
    bool ended = false;
    bool written_to_meanwhile = false;
    explicit Reader(MemoryFiles& f) : files(f) {
      if (files.changes_during_read > 0) {
        --files.changes_during_read;
        written_to_meanwhile = true;
      }
    }
    FileStamp stamp() const override { return files.current_stamp(); }
    long read_some(std::uint8_t* buffer, std::size_t count) override {
      if (written_to_meanwhile) {
        written_to_meanwhile = false;
        ++files.stamp.changed;  // another writer, while this read goes on
      }
      std::size_t call = files.read_calls.size();
      files.read_calls.push_back(count);
      std::size_t take = ended ? 0 : std::min(count, files.file->size() - at);
      if (files.short_read_call == call && take > 0) {
        --take;
        ended = true;
      }
      if (take > 0) std::memcpy(buffer, files.file->data() + at, take);
      at += take;
      return static_cast<long>(take);
    }
  };

  // True when this write call is to fail; records it either way.
  bool write_fails(std::size_t count) {
    std::size_t call = write_calls.size();
    write_calls.push_back(count);
    return fail_write_call == call;
  }

  struct Sibling final : ::Sibling {
    MemoryFiles& files;
    explicit Sibling(MemoryFiles& f) : files(f) { files.written.clear(); }
    bool write(const std::uint8_t* bytes, std::size_t count) override {
      if (files.write_fails(count)) return false;
      files.written.insert(files.written.end(), bytes, bytes + count);
      return true;
    }
    CommitOutcome commit() override {
      if (files.commit_outcome != CommitOutcome::done) return files.commit_outcome;
      files.committed = true;
      files.file = files.written;
      return CommitOutcome::done;
    }
    std::optional<FileStamp> stamp_in_place() const override { return std::nullopt; }
  };

  struct SaveTarget final : ::SaveTarget {
    MemoryFiles& files;
    explicit SaveTarget(MemoryFiles& f) : files(f) {}
    bool replaceable() const override { return !files.several_links; }
    bool readable() const override { return !files.on_disk_unreadable; }
    bool created() const override { return false; }
    bool can_keep_privileges() const override { return files.privileges_kept; }
    bool restore_privileges() override { return files.privileges_kept; }
    bool fits_size_limit(std::uint64_t end) const override { return end <= files.size_limit; }
    bool read_at(std::uint8_t* buffer, std::size_t count, std::uint64_t offset) override {
      if (files.on_disk_unreadable || offset + count > files.file->size()) return false;
      if (count > 0) std::memcpy(buffer, files.file->data() + offset, count);
      return true;
    }
    bool write_at(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) override {
      if (files.write_fails(count)) {
        if (files.fail_part_way) std::memcpy(files.file->data() + offset, bytes, count / 2);  // half of it landed
        return false;
      }
      files.in_place_offsets.push_back(static_cast<std::size_t>(offset));
      if (offset + count > files.file->size()) files.file->resize(offset + count);
      std::memcpy(files.file->data() + offset, bytes, count);
      return true;
    }
    bool flush() override {
      files.committed = true;
      return true;
    }
    std::optional<FileStamp> stamp() const override { return files.stamp; }
    SiblingStart make_sibling() override {
      if (files.sibling_outcome != SiblingOutcome::made) return {nullptr, files.sibling_outcome};
      return {std::make_unique<Sibling>(files), SiblingOutcome::made};
    }
  };
  std::optional<std::string> read_whole_file(std::string_view) override { return std::nullopt; }

  SaveTargetStart open_for_saving(const TargetPlace&, const FileStamp& expected) override {
    last_expected = expected;
    if (refuse_replacing) return {nullptr, *refuse_replacing};
    if (!changed_by_another.empty()) *file = changed_by_another;
    return {std::make_unique<SaveTarget>(*this)};
  }
};

inline std::unique_ptr<FileReader> MemoryFiles::TargetFile::open_for_reading() {
  return std::make_unique<Reader>(files);
}
