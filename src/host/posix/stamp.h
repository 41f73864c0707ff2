// A file's stamp as a POSIX host reports it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include "target/file_system.h"
#include "target/temporary_files.h"

// A file's last modification and last status change. Darwin names them
// st_mtimespec and st_ctimespec; Linux and the BSDs, as POSIX.1-2008 does.
#ifdef __APPLE__
inline const struct timespec& modified_time(const struct stat& status) { return status.st_mtimespec; }
inline const struct timespec& changed_time(const struct stat& status) { return status.st_ctimespec; }
#else
inline const struct timespec& modified_time(const struct stat& status) { return status.st_mtim; }
inline const struct timespec& changed_time(const struct stat& status) { return status.st_ctim; }
#endif

inline std::int64_t nanoseconds_of(const struct timespec& time) {
  constexpr std::int64_t nanoseconds_per_second = 1000000000;
  return static_cast<std::int64_t>(time.tv_sec) * nanoseconds_per_second + time.tv_nsec;
}

// True when `name` in `folder`, not followed if it is a link, is the file
// `fd` has open; `own` receives that file's status.
inline bool name_leads_to(int folder, const char* name, int fd, struct stat& own) {
  struct stat named;
  return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &own) == 0 &&
         named.st_dev == own.st_dev && named.st_ino == own.st_ino;
}

// Which file a status is of. An open descriptor's file never changes, so
// its identity, read once, serves every later look at a name.
inline FileIdentity identity_of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

inline bool is_of(const FileIdentity& identity, const struct stat& status) { return identity_of(status) == identity; }

inline FileStamp stamp_of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::int64_t>(status.st_size), nanoseconds_of(modified_time(status)),
          nanoseconds_of(changed_time(status)),
          static_cast<std::uint32_t>(status.st_mode & 07777), static_cast<std::uint32_t>(status.st_nlink)};
}
