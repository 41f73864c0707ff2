// The plain POSIX.1-2008 paths behind the seams of extensions.h that every
// host without Linux's own facilities takes (a BSD, macOS). The renames, the
// flush, the attributes and the flags are Darwin's own calls on Darwin
// (darwin_extensions.cpp), and elsewhere plain_extensions.cpp's and
// no_attribute_calls.cpp's. Included after the system headers, no_linux.h
// makes any Linux-only name an error here.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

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

Descriptor create_unnamed_file(int, mode_t) {
  errno = EOPNOTSUPP;
  return Descriptor();
}

int link_unnamed_file(int, int, const char*) {
  errno = EOPNOTSUPP;
  return -1;
}

// sync() schedules every file system's writes; it is the most POSIX gives.
// Linux's returns once they are done; elsewhere, Darwin's branch among them,
// it confirms nothing.
int flush_file_system(int) {
  ::sync();
#if defined(__linux__) && !TAMIRO_DARWIN_CALLS
  return 0;
#else
  errno = ENOTSUP;
  return -1;
#endif
}

int look_at_name(int folder, const char* name, FileIdentity& identity, bool& mount_root) {
  struct stat named;
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  identity = identity_of(named);
  mount_root = false;
  return 0;
}

bool terminal_settings_readable(int fd) {
  termios settings{};
  return ::tcgetattr(fd, &settings) == 0;
}

FileRights effective_file_rights() {
  bool root = ::geteuid() == 0;
  return {root, root, root};
}

int lock_open_file(int) {
  errno = ENOTSUP;
  return -1;
}

long record_lock_holder(int) { return 0; }

// fdopendir would take the descriptor itself: the listing opens its own,
// and tells no kinds (d_type is no POSIX field).
std::vector<std::string> entry_names_through(int folder, std::vector<ListedKind>& kinds) {
  std::vector<std::string> names = entry_names(folder);
  kinds.assign(names.size(), ListedKind::unknown);
  return names;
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
