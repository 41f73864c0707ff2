// Making a new file the twin of the target: the attributes it must have,
// and none that it must not.
#include "host/posix/twin.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>

// The names of a file's extended attributes; empty with false when they
// cannot be listed, empty with true on a filesystem that keeps none.
bool attribute_names(int fd, std::vector<std::string>& names) {
  names.clear();
  ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::string list(static_cast<std::size_t>(size), '\0');
  size = ::flistxattr(fd, list.data(), list.size());
  if (size < 0) return false;
  list.resize(static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < list.size(); at = list.find('\0', at) + 1) names.emplace_back(list.c_str() + at);
  std::sort(names.begin(), names.end());
  return true;
}

std::optional<std::string> attribute_value(int fd, const std::string& name) {
  ssize_t length = ::fgetxattr(fd, name.c_str(), nullptr, 0);
  if (length < 0) return std::nullopt;
  std::string value(static_cast<std::size_t>(length), '\0');
  length = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
  if (length < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(length));
  return value;
}

// Gives `to` exactly the extended attributes of `from` (ACLs, capabilities,
// user and security attributes): those `to` has of its own, such as an
// access ACL inherited from the folder's default, go first; the capability,
// which any later change would clear, comes last. False when one cannot be
// removed, read or set.
bool copy_attributes(int from, int to) {
  std::vector<std::string> wanted;
  std::vector<std::string> present;
  if (!attribute_names(from, wanted) || !attribute_names(to, present)) return false;
  for (const std::string& name : present) {
    if (!std::binary_search(wanted.begin(), wanted.end(), name) && ::fremovexattr(to, name.c_str()) != 0) return false;
  }
  std::stable_partition(wanted.begin(), wanted.end(), [](const std::string& name) { return name != capability_attribute; });
  for (const std::string& name : wanted) {
    std::optional<std::string> value = attribute_value(from, name);
    if (!value || ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

// True when `to` has the owner, the mode and the attribute names of `from`:
// fchmod may drop S_ISGID without an error.
bool is_twin(const struct stat& from, int from_fd, int to) {
  struct stat now;
  std::vector<std::string> wanted;
  std::vector<std::string> present;
  if (::fstat(to, &now) != 0 || !attribute_names(from_fd, wanted) || !attribute_names(to, present)) return false;
  return now.st_uid == from.st_uid && now.st_gid == from.st_gid && (now.st_mode & 07777) == (from.st_mode & 07777) &&
         wanted == present;
}


namespace {
constexpr unsigned long before_data_flags = FS_NOCOW_FL | FS_COMPR_FL;

unsigned long flags_of(int fd) {
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return 0;
  return static_cast<unsigned long>(static_cast<unsigned int>(flags));
}

bool set_flags(int fd, unsigned long flags) {
  int value = static_cast<int>(flags);
  return ::ioctl(fd, FS_IOC_SETFLAGS, &value) == 0;
}
}  // namespace

unsigned long copyable_flags(int fd) {
  return flags_of(fd) & FS_FL_USER_MODIFIABLE & ~static_cast<unsigned long>(FS_APPEND_FL | FS_IMMUTABLE_FL);
}

bool set_flags_before_data(int fd, unsigned long flags) {
  unsigned long wanted = flags & before_data_flags;
  if (wanted == 0) return true;
  return set_flags(fd, flags_of(fd) | wanted);
}

bool set_flags_after_data(int fd, unsigned long flags) {
  if (flags == 0) return true;
  unsigned long now = flags_of(fd);
  unsigned long mask = FS_FL_USER_MODIFIABLE & ~static_cast<unsigned long>(FS_APPEND_FL | FS_IMMUTABLE_FL);
  if ((now & mask) != flags && !set_flags(fd, (now & ~mask) | flags)) return false;
  return (flags_of(fd) & mask) == flags;
}
