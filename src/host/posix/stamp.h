// A file's stamp as a POSIX host reports it.
#pragma once

#include <sys/stat.h>

#include "target/file_system.h"

inline std::int64_t nanoseconds_of(const struct timespec& time) {
  constexpr std::int64_t nanoseconds_per_second = 1000000000;
  return static_cast<std::int64_t>(time.tv_sec) * nanoseconds_per_second + time.tv_nsec;
}

inline FileStamp stamp_of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::int64_t>(status.st_size), nanoseconds_of(status.st_mtim), nanoseconds_of(status.st_ctim),
          static_cast<std::uint32_t>(status.st_mode & 07777), static_cast<std::uint32_t>(status.st_nlink)};
}
