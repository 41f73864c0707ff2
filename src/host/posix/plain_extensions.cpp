// The seams of extensions.h that a host without Linux's and Darwin's own
// facilities (FreeBSD, any other POSIX system) gives plainly: no rename that
// keeps a taken name, no swap of names, fsync, and the BSD family's flags
// where the headers define them (st_flags, chflags).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/extensions.h"
#include "host/posix/no_linux.h"
#ifdef UF_SETTABLE
#include "host/posix/bsd_flag_steps.h"
#endif

int rename_if_free(int, const char*, const char*) {
  errno = EINVAL;
  return -1;
}

int exchange_names(int, const char*, const char*) {
  errno = EINVAL;
  return -1;
}

int flush_to_disk(int fd) { return ::fsync(fd); }

// No access list apart from the attributes, and no creation date to set.
bool copy_acl_and_creation_time(int, int) { return true; }

bool same_acl_and_creation_time(int, int) { return true; }

#ifdef UF_SETTABLE
namespace {
std::optional<unsigned long> flags_of(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return static_cast<unsigned long>(status.st_flags);
}

int set_flags(int fd, unsigned long flags) { return ::fchflags(fd, static_cast<unsigned long>(flags)); }
}  // namespace

bool takes_no_change(int folder, const char* name) {
  struct stat status;
  if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return bsd_flags::takes_no_change(static_cast<unsigned long>(status.st_flags));
}

bool no_sibling_keeps_flags(int fd) { return bsd_flags::no_sibling_keeps_flags(fd, flags_of); }

InodeFlags copyable_flags(int fd) { return bsd_flags::copyable_flags(fd, flags_of); }

// No flag of these needs an empty file.
bool set_flags_before_data(int, const InodeFlags&, FlagsSeen&) { return true; }

bool set_flags_after_data(int fd, const InodeFlags& wanted, FlagsSeen&) {
  return bsd_flags::set_kept_flags(fd, wanted, flags_of, set_flags);
}
#else
bool takes_no_change(int, const char*) { return false; }

bool no_sibling_keeps_flags(int) { return false; }

InodeFlags copyable_flags(int) { return {}; }

bool set_flags_before_data(int, const InodeFlags&, FlagsSeen&) { return true; }

bool set_flags_after_data(int, const InodeFlags&, FlagsSeen&) { return true; }
#endif
