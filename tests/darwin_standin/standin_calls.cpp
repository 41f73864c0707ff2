// The Darwin calls of standin_calls.h over Linux's own: each keeps what
// Darwin keeps in the file's Linux attributes (user.standin.*), and refuses
// what the folder's file system, as the variable names it, does not take,
// with Darwin's ENOTSUP.
// Linux's headers first: the Darwin names of standin_calls.h, macros, must
// not reach Linux's own declarations of the same words.
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "standin_calls.h"

namespace {

// What a Darwin file system takes, as the stand-in plays it.
struct FileSystemModel {
  const char* name;
  bool swap;            // renameatx_np(RENAME_SWAP)
  bool exclusive;       // renameatx_np(RENAME_EXCL)
  bool full_flush;      // F_FULLFSYNC
  bool attributes;      // extended attributes
  bool access_lists;    // ACL_TYPE_EXTENDED
  bool flags;           // chflags
};

constexpr FileSystemModel models[] = {
    {"apfs", true, true, true, true, true, true},
    {"hfs+", false, true, true, true, true, true},
    {"exfat", false, false, true, false, false, false},
    {"smb", false, true, false, true, false, false},
};

// The folder's file system; an unknown name stops the program, since a row
// that misspells one would test another.
const FileSystemModel& file_system() {
  const char* wanted = std::getenv(standin_file_system_variable);
  if (wanted == nullptr || *wanted == '\0') return models[0];
  for (const FileSystemModel& model : models) {
    if (std::strcmp(model.name, wanted) == 0) return model;
  }
  std::fprintf(stderr, "stand-in: no file system named %s\n", wanted);
  std::abort();
}

int refused(int error) {
  errno = error;
  return -1;
}

std::optional<std::string> linux_value(int fd, const std::string& name) {
  ssize_t length = ::fgetxattr(fd, name.c_str(), nullptr, 0);
  if (length < 0) return std::nullopt;
  std::string value(static_cast<std::size_t>(length), '\0');
  length = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
  if (length < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(length));
  return value;
}

int set_linux_value(int fd, const char* name, const std::string& value) {
  return ::fsetxattr(fd, name, value.data(), value.size(), 0);
}

std::string darwin_name(const char* name) { return std::string(standin_attribute_prefix) + name; }

bool is_resource_fork(const char* name) { return std::strcmp(name, XATTR_RESOURCEFORK_NAME) == 0; }

// A Linux attribute holds 64 KiB at most, a resource fork far more: the
// fork is kept in pieces, the first under its Darwin name, the rest under
// user.standin.fork.1, .2 and on.
constexpr std::size_t fork_piece = 32768;

std::string fork_piece_name(std::size_t index) { return standin_fork_piece_prefix + std::to_string(index); }

std::optional<std::string> darwin_value(int fd, const char* name) {
  std::optional<std::string> value = linux_value(fd, darwin_name(name));
  if (!value || !is_resource_fork(name)) return value;
  for (std::size_t index = 1;; ++index) {
    std::optional<std::string> piece = linux_value(fd, fork_piece_name(index));
    if (!piece) return value;
    value->append(*piece);
  }
}

int remove_fork_pieces(int fd, std::size_t from) {
  for (std::size_t index = from;; ++index) {
    if (::fremovexattr(fd, fork_piece_name(index).c_str()) != 0) return errno == ENODATA ? 0 : -1;
  }
}

int set_darwin_value(int fd, const char* name, const std::string& value) {
  if (!is_resource_fork(name)) return set_linux_value(fd, darwin_name(name).c_str(), value);
  std::size_t pieces = value.empty() ? 1 : (value.size() + fork_piece - 1) / fork_piece;
  for (std::size_t index = 0; index < pieces; ++index) {
    std::string linux_name = index == 0 ? darwin_name(name) : fork_piece_name(index);
    if (set_linux_value(fd, linux_name.c_str(), value.substr(index * fork_piece, fork_piece)) != 0) return -1;
  }
  return remove_fork_pieces(fd, pieces);
}

// The descriptor calls take no XATTR_NOFOLLOW, which getxattr(2) gives for
// a path: the stand-in refuses it, so that no row passes with options that
// only a path's call takes.
bool path_options(int options) { return (options & XATTR_NOFOLLOW) != 0; }

// Linux's own immutable and append-only flags, which Linux enforces, read
// as Darwin's, so that a file made immutable with chattr is one here too.
unsigned int enforced_flags(int fd) {
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return 0;
  return ((flags & FS_IMMUTABLE_FL) != 0 ? UF_IMMUTABLE : 0u) | ((flags & FS_APPEND_FL) != 0 ? UF_APPEND : 0u);
}

unsigned int kept_flags(int fd) {
  std::optional<std::string> text = linux_value(fd, standin_flags_attribute);
  return text ? static_cast<unsigned int>(std::strtoul(text->c_str(), nullptr, 10)) : 0u;
}

}  // namespace

extern "C" int tamiro_standin_renameatx_np(int from_folder, const char* from, int to_folder, const char* to,
                                           unsigned int flags) {
  const FileSystemModel& model = file_system();
  if (flags == RENAME_SWAP) {
    if (!model.swap) return refused(standin_enotsup);
    return ::renameat2(from_folder, from, to_folder, to, RENAME_EXCHANGE);
  }
  if (flags == RENAME_EXCL) {
    if (!model.exclusive) return refused(standin_enotsup);
    return ::renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE);
  }
  if (flags == 0) return ::renameat(from_folder, from, to_folder, to);
  return refused(EINVAL);
}

extern "C" int tamiro_standin_fcntl(int fd, int command, ...) {
  if (command == F_FULLFSYNC) {
    if (!file_system().full_flush) return refused(standin_enotsup);
    return ::fsync(fd);
  }
  std::va_list arguments;
  va_start(arguments, command);
  long argument = va_arg(arguments, long);
  va_end(arguments);
  return ::fcntl(fd, command, argument);
}

extern "C" int tamiro_standin_unlinkat(int folder, const char* name, int flags) noexcept {
  struct stat status;
  if (flags == 0 && ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
    return refused(EPERM);
  }
  return ::unlinkat(folder, name, flags);
}

extern "C" int tamiro_standin_poll(struct pollfd* fds, unsigned long count, int milliseconds) {
  int devices = 0;
  for (unsigned long at = 0; at < count; ++at) {
    struct stat status;
    fds[at].revents = 0;
    if (::fstat(fds[at].fd, &status) == 0 && S_ISCHR(status.st_mode)) {
      fds[at].revents = POLLNVAL;
      ++devices;
    }
  }
  return devices > 0 ? devices : ::poll(fds, count, milliseconds);
}

// Darwin's flags: the owner's, and the system's for root alone.
extern "C" int tamiro_standin_fchflags(int fd, unsigned int flags) {
  if (!file_system().flags) return refused(standin_enotsup);
  struct stat status;
  if (::fstat(fd, &status) != 0) return -1;
  if (::geteuid() != 0 && (::geteuid() != status.st_uid || ((flags ^ kept_flags(fd)) & SF_SETTABLE) != 0)) {
    return refused(EPERM);
  }
  return set_linux_value(fd, standin_flags_attribute, std::to_string(flags & ~enforced_flags(fd)));
}

int file_flags(int fd, unsigned int& flags) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return -1;
  flags = file_system().flags ? kept_flags(fd) | enforced_flags(fd) : 0u;
  return 0;
}

int file_flags_at(int folder, const char* name, unsigned int& flags) {
  int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A file that may not be read still has its flags: looked up by path.
    struct stat status;
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    flags = 0;
    return 0;
  }
  int result = file_flags(fd, flags);
  ::close(fd);
  return result;
}

extern "C" ssize_t tamiro_standin_flistxattr(int fd, char* names, size_t size, int options) {
  if (path_options(options)) return refused(EINVAL);
  if (!file_system().attributes) return refused(standin_enotsup);
  ssize_t length = ::flistxattr(fd, nullptr, 0);
  if (length < 0) return -1;
  std::string all(static_cast<std::size_t>(length), '\0');
  length = ::flistxattr(fd, all.data(), all.size());
  if (length < 0) return -1;
  all.resize(static_cast<std::size_t>(length));
  std::string darwin;
  std::string_view prefix = standin_attribute_prefix;
  for (std::size_t at = 0; at < all.size(); at = all.find('\0', at) + 1) {
    std::string_view name(all.c_str() + at);
    if (name.substr(0, prefix.size()) == prefix) darwin.append(name.substr(prefix.size())).push_back('\0');
  }
  if (names == nullptr) return static_cast<ssize_t>(darwin.size());
  if (size < darwin.size()) return refused(ERANGE);
  std::memcpy(names, darwin.data(), darwin.size());
  return static_cast<ssize_t>(darwin.size());
}

// Only the resource fork is read and written at a position.
extern "C" ssize_t tamiro_standin_fgetxattr(int fd, const char* name, void* value, size_t size, uint32_t position,
                                            int options) {
  if (path_options(options)) return refused(EINVAL);
  if (!file_system().attributes) return refused(standin_enotsup);
  if (position != 0 && !is_resource_fork(name)) return refused(EINVAL);
  std::optional<std::string> kept = darwin_value(fd, name);
  if (!kept) return -1;
  if (position > kept->size()) return refused(EINVAL);
  std::size_t left = kept->size() - position;
  if (value == nullptr) return static_cast<ssize_t>(left);
  std::size_t count = left < size ? left : size;
  if (!is_resource_fork(name) && count < left) return refused(ERANGE);
  std::memcpy(value, kept->data() + position, count);
  return static_cast<ssize_t>(count);
}

extern "C" int tamiro_standin_fsetxattr(int fd, const char* name, const void* value, size_t size, uint32_t position,
                                        int options) {
  if (path_options(options)) return refused(EINVAL);
  if (!file_system().attributes) return refused(standin_enotsup);
  if (position != 0 && !is_resource_fork(name)) return refused(EINVAL);
  std::optional<std::string> kept = darwin_value(fd, name);
  if ((options & XATTR_CREATE) != 0 && kept) return refused(EEXIST);
  if ((options & XATTR_REPLACE) != 0 && !kept) return refused(ENODATA);
  std::string whole = position == 0 ? std::string() : kept.value_or(std::string());
  if (position > whole.size()) return refused(EINVAL);
  whole.resize(position);
  whole.append(static_cast<const char*>(value), size);
  return set_darwin_value(fd, name, whole);
}

extern "C" int tamiro_standin_fremovexattr(int fd, const char* name, int options) {
  if (path_options(options)) return refused(EINVAL);
  if (!file_system().attributes) return refused(standin_enotsup);
  if (::fremovexattr(fd, darwin_name(name).c_str()) != 0) return -1;
  return is_resource_fork(name) ? remove_fork_pieces(fd, 1) : 0;
}

// An access list is its entries' text, one a line, in one malloc'd block,
// so that acl_free frees a list and a text alike.
struct tamiro_standin_acl {
  char entries[1];
};

namespace {
acl_t no_acl(int error) {
  errno = error;
  return nullptr;
}

acl_t new_acl(const std::string& entries) {
  char* block = static_cast<char*>(std::malloc(entries.size() + 1));
  if (block == nullptr) return nullptr;
  std::memcpy(block, entries.c_str(), entries.size() + 1);
  return reinterpret_cast<acl_t>(block);
}
}  // namespace

// A file without an access list has none: NULL, with ENOENT.
extern "C" acl_t tamiro_standin_acl_get_fd_np(int fd, acl_type_t type) {
  if (type != ACL_TYPE_EXTENDED) return no_acl(EINVAL);
  if (!file_system().access_lists) return no_acl(standin_enotsup);
  std::optional<std::string> entries = linux_value(fd, standin_acl_attribute);
  if (!entries) return no_acl(errno == ENODATA ? ENOENT : errno);
  return new_acl(*entries);
}

extern "C" int tamiro_standin_acl_set_fd_np(int fd, acl_t acl, acl_type_t type) {
  if (type != ACL_TYPE_EXTENDED || acl == nullptr) return refused(EINVAL);
  if (!file_system().access_lists) return refused(standin_enotsup);
  if (acl->entries[0] == '\0') {
    return ::fremovexattr(fd, standin_acl_attribute) == 0 || errno == ENODATA ? 0 : -1;
  }
  return set_linux_value(fd, standin_acl_attribute, acl->entries);
}

extern "C" acl_t tamiro_standin_acl_init(int) { return new_acl(""); }

extern "C" char* tamiro_standin_acl_to_text(acl_t acl, ssize_t* length) {
  std::string text = std::string("!#acl 1\n") + acl->entries;
  if (length != nullptr) *length = static_cast<ssize_t>(text.size());
  return reinterpret_cast<char*>(new_acl(text));
}

extern "C" int tamiro_standin_acl_free(void* object) {
  std::free(object);
  return 0;
}

namespace {
bool asks_creation_time_alone(const void* list) {
  const attrlist* asked = static_cast<const attrlist*>(list);
  return asked->bitmapcount == ATTR_BIT_MAP_COUNT && asked->commonattr == ATTR_CMN_CRTIME && asked->volattr == 0 &&
         asked->dirattr == 0 && asked->fileattr == 0 && asked->forkattr == 0;
}

struct __attribute__((packed)) CreationTimeRead {
  uint32_t length;
  struct timespec created;
};
}  // namespace

// A file that was never given a creation date has Linux's own birth time
// where the file system keeps one, else its last modification: neither
// moves with a rename or a change of status, as a creation date does not.
extern "C" int tamiro_standin_fgetattrlist(int fd, void* list, void* buffer, size_t size, unsigned int) {
  if (!asks_creation_time_alone(list) || size < sizeof(CreationTimeRead)) return refused(EINVAL);
  struct statx status;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &status) != 0) return -1;
  const struct statx_timestamp& born = (status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_mtime;
  CreationTimeRead read{sizeof(CreationTimeRead), {static_cast<time_t>(born.tv_sec), static_cast<long>(born.tv_nsec)}};
  std::optional<std::string> kept = linux_value(fd, standin_creation_attribute);
  if (!kept && errno == EOPNOTSUPP) {
    // Where Linux keeps no attributes the stand-in has nowhere to keep the
    // date: a file system without creation dates answers without one.
    read.length = sizeof read.length;
  } else if (kept) {
    long long seconds = 0;
    long nanoseconds = 0;
    if (std::sscanf(kept->c_str(), "%lld.%ld", &seconds, &nanoseconds) != 2) return refused(EIO);
    read.created.tv_sec = static_cast<time_t>(seconds);
    read.created.tv_nsec = nanoseconds;
  }
  std::memcpy(buffer, &read, sizeof read);
  return 0;
}

extern "C" int tamiro_standin_fsetattrlist(int fd, void* list, void* buffer, size_t size, unsigned int) {
  if (!asks_creation_time_alone(list) || size < sizeof(struct timespec)) return refused(EINVAL);
  struct timespec created;
  std::memcpy(&created, buffer, sizeof created);
  struct stat status;
  if (::fstat(fd, &status) != 0) return -1;
  if (::geteuid() != 0 && ::geteuid() != status.st_uid) return refused(EPERM);
  char text[48];
  std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(created.tv_sec), created.tv_nsec);
  return set_linux_value(fd, standin_creation_attribute, text);
}
