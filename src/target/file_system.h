// The file facilities the target image needs, behind a small interface so
// that another host replaces only the implementation, and tests can inject
// faults a real disk will not produce on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// What tells one state of a file from another: which file it is, how long it
// is and when it was last written. A save goes only over the file it loaded.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads up to `count` bytes; fewer only at the end of the file. -1 on error.
  virtual long read(std::uint8_t* buffer, std::size_t count) = 0;
  // The stamp of the file this reader has open.
  virtual FileStamp stamp() const = 0;
};

// New contents for a file, written in pieces. Until commit() succeeds the old
// contents count; dropping an uncommitted replacement abandons it.
class FileReplacement {
 public:
  virtual ~FileReplacement() = default;
  // Writes all bytes or returns false.
  virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
  virtual bool commit() = 0;
  // After a failed attempt: the stamp of what the name holds now, when the
  // attempt changed it (bytes written in place, or the rename done).
  virtual std::optional<FileStamp> stamp_after_failure() const = 0;
};

// Why a replacement could not begin.
enum class ReplaceRefusal {
  cannot_open,  // the file takes no writing: read-only, or no right to it
  changed,      // the name no longer holds the file as it was loaded
  failed,       // the host could not prepare the new contents
};

struct ReplacementStart {
  std::unique_ptr<FileReplacement> replacement;  // null when refused
  ReplaceRefusal refusal = ReplaceRefusal::failed;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The size of the named file, or -1 when it cannot be examined.
  virtual std::int64_t file_size(const char* name) = 0;
  // Null when the file cannot be opened for reading.
  virtual std::unique_ptr<FileReader> open_for_reading(const char* name) = 0;
  // Begins new contents for the named file, provided it is still the file
  // as stamped `expected`.
  virtual ReplacementStart begin_replacing(const char* name, const FileStamp& expected) = 0;
};
