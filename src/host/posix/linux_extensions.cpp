// The Linux facilities behind the seams of extensions.h.
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>
#include <sys/syscall.h>
#if !TAMIRO_HAS_RENAMEAT2 || !TAMIRO_HAS_STATX
#include <linux/stat.h>
#endif

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"

Descriptor open_folder_for_lookup(int at, const char* path) {
  return Descriptor(::openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

std::optional<StatusHold> StatusHold::open(int folder, const std::string& name) {
  Descriptor fd(::openat(folder, name.c_str(), O_PATH | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  return StatusHold(std::move(fd), folder, name);
}

namespace {
// access(2) through syscall, which the listing has bound already: the same
// system call as the libc's access makes.
int may_search(const char* path) {
#ifdef SYS_access
  return static_cast<int>(::syscall(SYS_access, path, X_OK));
#else
  return static_cast<int>(::syscall(SYS_faccessat, AT_FDCWD, path, X_OK));
#endif
}
}  // namespace

Descriptor create_unnamed_file(int folder, mode_t mode) {
  // An unnamed file gets its name through /proc, which must be there.
  if (may_search("/proc/self/fd") != 0) {
    errno = EOPNOTSUPP;
    return Descriptor();
  }
  return Descriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
}

// The number through to_chars: to_string would fill its string through
// memset first, one more libc function to bind.
int link_unnamed_file(int fd, int folder, const char* name) {
  char proc_path[32] = "/proc/self/fd/";
  constexpr std::size_t prefix = sizeof "/proc/self/fd/" - 1;
  *std::to_chars(proc_path + prefix, proc_path + sizeof proc_path - 1, fd).ptr = '\0';
  return ::linkat(AT_FDCWD, proc_path, folder, name, AT_SYMLINK_FOLLOW);
}

namespace {
// renameat2 within one folder, through its system call: musl declares no
// wrapper, and glibc's would be one more function to bind, and one more
// symbol version to check, at start.
int rename_in_folder(int folder, const char* from, const char* to, unsigned int flags) {
  return static_cast<int>(::syscall(SYS_renameat2, folder, from, folder, to, flags));
}
}  // namespace

int rename_if_free(int folder, const char* from, const char* to) {
  return rename_in_folder(folder, from, to, RENAME_NOREPLACE);
}

int exchange_names(int folder, const char* a, const char* b) {
  return rename_in_folder(folder, a, b, RENAME_EXCHANGE);
}

namespace {
struct flock whole_file_write_lock() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  return lock;
}
}  // namespace

int lock_open_file(int fd) {
  struct flock lock = whole_file_write_lock();
  return ::fcntl(fd, F_OFD_SETLK, &lock);
}

long record_lock_holder(int fd) {
  struct flock lock = whole_file_write_lock();
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK || lock.l_pid <= 0) return 0;
  return lock.l_pid;
}

FileRights effective_file_rights() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return {};
  auto held = [&](int capability) { return (data[capability / 32].effective & (1u << (capability % 32))) != 0; };
  return {held(CAP_FOWNER), held(CAP_FSETID), held(CAP_SETFCAP)};
}

int flush_to_disk(int fd) { return ::fsync(fd); }

int flush_file_system(int fd) { return ::syncfs(fd); }

// Through syscall, which the listing has bound already, rather than the
// libc's statx (musl before 1.2.5 has none), whose symbol version would be
// checked at start too. Where statx is refused (an old kernel, a filter),
// the name's status alone, with no word of a mount.
int look_at_name(int folder, const char* name, FileIdentity& identity, bool& mount_root) {
#ifdef STATX_ATTR_MOUNT_ROOT
  struct statx status;
  if (::syscall(SYS_statx, folder, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &status) == 0) {
    identity = {static_cast<std::uint64_t>(makedev(status.stx_dev_major, status.stx_dev_minor)), status.stx_ino};
    mount_root = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return 0;
  }
#endif
  struct stat named;
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  identity = identity_of(named);
  mount_root = false;
  return 0;
}

bool terminal_settings_readable(int fd) {
  termios settings{};  // what the ioctl fills, as tcgetattr passes it on Linux
  return ::ioctl(fd, TCGETS, &settings) == 0;
}

namespace {
// Where getdents64's records hold their length and their name, as its manual
// page lays a record out: the inode (8 bytes), the next offset (8), the
// record's length (2), the entry's type (1) and the name with its NUL.
constexpr std::size_t record_length_at = 16;
constexpr std::size_t record_type_at = 18;
constexpr std::size_t record_name_at = 19;

ListedKind kind_of(unsigned char type) {
  if (type == DT_UNKNOWN) return ListedKind::unknown;
  return type == DT_LNK ? ListedKind::link : ListedKind::not_a_link;
}
}  // namespace

std::vector<std::string> entry_names(int folder) {
  Descriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.valid()) return {};
  std::vector<ListedKind> kinds;
  return entry_names_through(listing.get(), kinds);
}

// Read straight through getdents64 into one buffer: the C library's
// fdopendir would look at the descriptor twice more first.
std::vector<std::string> entry_names_through(int folder, std::vector<ListedKind>& kinds) {
  std::vector<std::string> names;
  kinds.clear();
  alignas(8) char records[32768];
  for (;;) {
    long got = ::syscall(SYS_getdents64, folder, records, sizeof records);
    if (got <= 0) break;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      std::string_view name(records + at + record_name_at);
      if (name != "." && name != "..") {
        names.emplace_back(name);
        kinds.push_back(kind_of(static_cast<unsigned char>(records[at + record_type_at])));
      }
      unsigned short length;
      std::memcpy(&length, records + at + record_length_at, sizeof length);
      at += length;
    }
  }
  return names;
}

// The names in one call, into room for the few a file has; only a longer
// list is asked for its size first.
bool attribute_names(int fd, std::vector<std::string>& names) {
  names.clear();
  char room[1024];
  ssize_t size = ::flistxattr(fd, room, sizeof room);
  std::string list;
  if (size >= 0) {
    list.assign(room, static_cast<std::size_t>(size));
  } else {
    if (!posix_errors.too_small(errno)) return posix_errors.unsupported(errno);  // a file system that keeps none
    size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return posix_errors.unsupported(errno);
    list.resize(static_cast<std::size_t>(size));
    size = ::flistxattr(fd, list.data(), list.size());
    if (size < 0) return false;
    list.resize(static_cast<std::size_t>(size));
  }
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

int set_attribute(int fd, const std::string& name, const std::string& value) {
  return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
}

int remove_attribute(int fd, const std::string& name) { return ::fremovexattr(fd, name.c_str()); }

const char* capability_attribute() { return "security.capability"; }

// The access lists are attributes here, and no call sets a creation date.
bool copy_acl_and_creation_time(int, int) { return true; }

bool same_acl_and_creation_time(int, int) { return true; }

// A user may give a new file every flag chattr changes, and one that takes
// no change cannot be opened for the save at all.
bool no_sibling_keeps_flags(int) { return false; }

namespace {
// DAX (chattr +x), which ext4 and xfs let a file's owner set, is no user
// flag to the kernel, but the owner's all the same.
constexpr unsigned long kept_flags = (FS_FL_USER_MODIFIABLE | FS_NOCOW_FL | FS_NOCOMP_FL | FS_DAX_FL) &
                                     ~static_cast<unsigned long>(FS_APPEND_FL | FS_IMMUTABLE_FL);
constexpr unsigned long before_data_flags = FS_NOCOW_FL | FS_COMPR_FL;
// xfs's flags that FS_IOC_SETFLAGS has no word for; the others it shares.
constexpr unsigned int xfs_only_flags =
    FS_XFLAG_REALTIME | FS_XFLAG_EXTSIZE | FS_XFLAG_NODEFRAG | FS_XFLAG_FILESTREAM | FS_XFLAG_COWEXTSIZE;
constexpr unsigned int xfs_before_data_flags = FS_XFLAG_REALTIME | FS_XFLAG_EXTSIZE;

unsigned long flags_of(int fd) {
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return 0;
  return static_cast<unsigned long>(static_cast<unsigned int>(flags));
}

bool set_flags(int fd, unsigned long flags) {
  int value = static_cast<int>(flags);
  return ::ioctl(fd, FS_IOC_SETFLAGS, &value) == 0;
}

std::optional<struct fsxattr> xfs_attributes_of(int fd) {
  struct fsxattr attributes {};
  if (::ioctl(fd, FS_IOC_FSGETXATTR, &attributes) != 0) return std::nullopt;
  return attributes;
}

// What `attributes` give of the flags a new file must carry; the sizes
// count only where their flag is set.
void take_xfs(const struct fsxattr& attributes, InodeFlags& flags) {
  flags.xfs_flags = attributes.fsx_xflags & xfs_only_flags;
  flags.extent_size = (flags.xfs_flags & FS_XFLAG_EXTSIZE) != 0 ? attributes.fsx_extsize : 0;
  flags.cow_extent_size = (flags.xfs_flags & FS_XFLAG_COWEXTSIZE) != 0 ? attributes.fsx_cowextsize : 0;
  flags.project = attributes.fsx_projid;
}

// Gives the file xfs's flags of `which` and the fields that go with them.
bool set_xfs(int fd, const InodeFlags& flags, unsigned int which, bool project) {
  std::optional<struct fsxattr> attributes = xfs_attributes_of(fd);
  if (!attributes) return false;
  attributes->fsx_xflags = (attributes->fsx_xflags & ~which) | (flags.xfs_flags & which);
  if ((which & FS_XFLAG_EXTSIZE) != 0) attributes->fsx_extsize = flags.extent_size;
  if ((which & FS_XFLAG_COWEXTSIZE) != 0) attributes->fsx_cowextsize = flags.cow_extent_size;
  if (project) attributes->fsx_projid = flags.project;
  return ::ioctl(fd, FS_IOC_FSSETXATTR, &*attributes) == 0;
}
}  // namespace

namespace {
// The flags of `fd` a new file must carry, its word of flags already read.
InodeFlags copyable_flags_of(int fd, unsigned long word) {
  InodeFlags flags;
  flags.flags = word & kept_flags;
  if (std::optional<struct fsxattr> attributes = xfs_attributes_of(fd)) take_xfs(*attributes, flags);
  return flags;
}
}  // namespace

InodeFlags copyable_flags(int fd) { return copyable_flags_of(fd, flags_of(fd)); }

// Those the file has from its folder (btrfs's C of a folder) and the
// target has not are taken off too, while the file is empty.
bool set_flags_before_data(int fd, const InodeFlags& flags, FlagsSeen& seen) {
  unsigned long now = flags_of(fd);
  unsigned long wanted = (now & ~before_data_flags) | (flags.flags & before_data_flags);
  if (wanted != now && !set_flags(fd, wanted)) return false;
  seen.word = wanted == now ? std::optional<unsigned long>(now) : std::nullopt;  // a flag set is read back
  if ((flags.xfs_flags & xfs_before_data_flags) == 0) return true;
  return set_xfs(fd, flags, xfs_before_data_flags, false);  // xfs's own, which the word does not hold
}

bool set_flags_after_data(int fd, const InodeFlags& flags, FlagsSeen& seen) {
  unsigned long now = seen.word ? *seen.word : flags_of(fd);
  if ((now & kept_flags) != flags.flags) {
    if (!set_flags(fd, (now & ~kept_flags) | flags.flags)) return false;
    now = flags_of(fd);  // what the file system took
  }
  seen.word = now;
  if (copyable_flags_of(fd, now) == flags) return true;
  // The folder's project, or xfs's own flags, differ: given, then checked.
  return set_xfs(fd, flags, xfs_only_flags, true) && copyable_flags(fd) == flags;
}

bool takes_no_change(int folder, const char* name) {
  Descriptor file(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  return file.valid() && (flags_of(file.get()) & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

