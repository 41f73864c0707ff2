// The plain POSIX.1-2008 paths behind the seams of extensions.h, for a host
// without Linux's own facilities (a BSD, macOS), and Darwin's own calls where
// its headers define them (F_FULLFSYNC, RENAME_EXCL, UF_SETTABLE). Included
// after the system headers, no_linux.h makes any Linux-only name an error here.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <stdio.h>  // renameatx_np
#endif

#include <cerrno>
#include <ctime>

#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"
#include "host/posix/no_linux.h"

Descriptor open_folder_for_lookup(int at, const char* path) {
#ifdef O_SEARCH
  Descriptor searchable(::openat(at, path, O_SEARCH | O_DIRECTORY | O_CLOEXEC));
  if (searchable.valid()) return searchable;
#endif
  return Descriptor(::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Without a descriptor that needs no read right, the status is looked up by
// name each time; the reader, opened later, checks that it is the same file.
std::optional<StatusHold> StatusHold::open(int folder, const std::string& name) {
  struct stat status;
  if (::fstatat(folder, name.c_str(), &status, 0) != 0) return std::nullopt;
  return StatusHold(Descriptor(), folder, name);
}

Descriptor create_unnamed_file(int) {
  errno = EOPNOTSUPP;
  return Descriptor();
}

int link_unnamed_file(int, int, const char*) {
  errno = EOPNOTSUPP;
  return -1;
}

#ifdef RENAME_EXCL
// A file system without the exclusive rename says ENOTSUP.
int rename_if_free(int folder, const char* from, const char* to) {
  int result = ::renameatx_np(folder, from, folder, to, RENAME_EXCL);
  if (result != 0 && posix_errors.unsupported(errno)) errno = EINVAL;
  return result;
}
#else
int rename_if_free(int, const char*, const char*) {
  errno = EINVAL;
  return -1;
}
#endif

#ifdef F_FULLFSYNC
// Some file systems (network ones, and often a folder) refuse F_FULLFSYNC:
// fsync is then the most there is.
int flush_to_disk(int fd) {
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
  if (!posix_errors.no_full_flush(errno)) return -1;
  return ::fsync(fd);
}
#else
int flush_to_disk(int fd) { return ::fsync(fd); }
#endif

int exchange_names(int folder, const char* a, const char* b) {
#if defined(__APPLE__) && defined(RENAME_SWAP)
  // HFS+, exFAT, FAT, SMB and NFS say ENOTSUP: no swap there.
  int result = ::renameatx_np(folder, a, folder, b, RENAME_SWAP);
  if (result != 0 && posix_errors.unsupported(errno)) errno = EINVAL;
  return result;
#else
  (void)folder;
  (void)a;
  (void)b;
  errno = EINVAL;
  return -1;
#endif
}

// sync() schedules every file system's writes; it is the most POSIX gives.
// Linux's returns once they are done; elsewhere it confirms nothing.
int flush_file_system(int) {
  ::sync();
#ifdef __linux__
  return 0;
#else
  errno = ENOTSUP;
  return -1;
#endif
}

bool is_mount_root(int, const char*) { return false; }

FileRights effective_file_rights() {
  bool root = ::geteuid() == 0;
  return {root, root, root};
}

int lock_open_file(int) {
  errno = ENOTSUP;
  return -1;
}

long record_lock_holder(int) { return 0; }

bool attribute_names(int, std::vector<std::string>& names) {
  names.clear();
  return true;
}

std::optional<std::string> attribute_value(int, const std::string&) { return std::nullopt; }

int set_attribute(int, const std::string&, const std::string&) {
  errno = ENOTSUP;
  return -1;
}

int remove_attribute(int, const std::string&) {
  errno = ENOTSUP;
  return -1;
}

const char* capability_attribute() { return ""; }

#ifdef UF_SETTABLE
namespace {
// The owner's flags (chflags), less append-only and immutable, and less
// Darwin's compressed flag, which says how the old file's data is stored:
// the sibling's is written plain.
#ifdef UF_COMPRESSED
constexpr unsigned long not_kept = UF_APPEND | UF_IMMUTABLE | UF_COMPRESSED;
#else
constexpr unsigned long not_kept = UF_APPEND | UF_IMMUTABLE;
#endif
constexpr unsigned long kept_flags = UF_SETTABLE & ~not_kept;
#ifdef SF_IMMUTABLE
constexpr unsigned long no_change_flags = UF_APPEND | UF_IMMUTABLE | SF_APPEND | SF_IMMUTABLE;
#else
constexpr unsigned long no_change_flags = UF_APPEND | UF_IMMUTABLE;
#endif

std::optional<unsigned long> flags_of(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return static_cast<unsigned long>(status.st_flags);
}
}  // namespace

bool takes_no_change(int folder, const char* name) {
  struct stat status;
  if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return (static_cast<unsigned long>(status.st_flags) & no_change_flags) != 0;
}

InodeFlags copyable_flags(int fd) {
  InodeFlags flags;
  flags.flags = flags_of(fd).value_or(0) & kept_flags;
  return flags;
}

// No flag of these needs an empty file.
bool set_flags_before_data(int, const InodeFlags&) { return true; }

bool set_flags_after_data(int fd, const InodeFlags& wanted) {
  if (wanted.flags == 0) return true;
  std::optional<unsigned long> now = flags_of(fd);
  if (!now) return false;
  if ((*now & kept_flags) != wanted.flags &&
      ::fchflags(fd, static_cast<unsigned int>((*now & ~kept_flags) | wanted.flags)) != 0) {
    return false;
  }
  now = flags_of(fd);
  return now && (*now & kept_flags) == wanted.flags;
}
#else
bool takes_no_change(int, const char*) { return false; }

InodeFlags copyable_flags(int) { return {}; }

bool set_flags_before_data(int, const InodeFlags&) { return true; }

bool set_flags_after_data(int, const InodeFlags&) { return true; }
#endif

// mkstemp's way, with a suffix after the X's: names tried with O_EXCL until
// one is free.
int make_unique_file(std::string& pattern, int suffix_length) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::size_t end = pattern.size() - static_cast<std::size_t>(suffix_length);
  if (end < 6 || pattern.compare(end - 6, 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  unsigned long seed = static_cast<unsigned long>(::getpid()) ^ static_cast<unsigned long>(std::time(nullptr));
  for (int attempt = 0; attempt < 1000; ++attempt) {
    unsigned long value = seed + static_cast<unsigned long>(attempt) * 7919;
    for (std::size_t at = end - 6; at < end; ++at) {
      pattern[at] = letters[value % (sizeof letters - 1)];
      value /= sizeof letters - 1;
    }
    int fd = ::open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || !posix_errors.name_taken(errno)) return fd;
  }
  errno = EEXIST;
  return -1;
}

std::vector<std::string> entry_names(int folder) {
  std::vector<std::string> names;
  int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(entries)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(entries);
  return names;
}
