// The file facilities the target image needs, behind a small interface so
// that another host replaces only the implementation, and tests can inject
// faults a real disk will not produce on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads up to `count` bytes; fewer only at the end of the file. -1 on error.
  virtual long read(std::uint8_t* buffer, std::size_t count) = 0;
};

// New contents for a file, written in pieces. Until commit() succeeds the old
// contents count; dropping an uncommitted replacement abandons it.
class FileReplacement {
 public:
  virtual ~FileReplacement() = default;
  // Writes all bytes or returns false.
  virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
  virtual bool commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The size of the named file, or -1 when it cannot be examined.
  virtual std::int64_t file_size(const char* name) = 0;
  // Null when the file cannot be opened for reading.
  virtual std::unique_ptr<FileReader> open_for_reading(const char* name) = 0;
  // Null when the file cannot be opened for writing.
  virtual std::unique_ptr<FileReplacement> begin_replacing(const char* name) = 0;
};

// The host's own files, named relative to the current directory.
FileSystem& host_file_system();
