// Darwin's own calls behind the seams of extensions.h, for the Darwin branch
// of the portable host (TAMIRO_DARWIN_CALLS): the exclusive rename and the
// swap of names, the flush through the drive's cache, the extended
// attributes with the resource fork, the flags, the extended ACL and the
// creation date. The rest of the host's calls are portable_extensions.cpp's.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "host/posix/bsd_flag_steps.h"
#include "host/posix/darwin_calls.h"
#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"
#include "host/posix/no_linux.h"

// A file system without the exclusive rename says ENOTSUP.
int rename_if_free(int folder, const char* from, const char* to) {
  int result = ::renameatx_np(folder, from, folder, to, RENAME_EXCL);
  if (result != 0 && posix_errors.unsupported(errno)) errno = EINVAL;
  return result;
}

// HFS+, exFAT, FAT, SMB and NFS say ENOTSUP: no swap there.
int exchange_names(int folder, const char* a, const char* b) {
  int result = ::renameatx_np(folder, a, folder, b, RENAME_SWAP);
  if (result != 0 && posix_errors.unsupported(errno)) errno = EINVAL;
  return result;
}

// Darwin's fsync stops at the drive's cache. Some file systems (network
// ones, and often a folder) refuse F_FULLFSYNC: fsync is then the most
// there is.
int flush_to_disk(int fd) {
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
  if (!posix_errors.no_full_flush(errno)) return -1;
  return ::fsync(fd);
}

namespace {

// Attributes that macOS gives and keeps itself, under System Integrity
// Protection, and lets no program set: the record of the apps the user let
// open the file, the provenance of what a tracked app wrote, the
// protection's own mark, and the kernel's namespace (where the ACL is
// stored). A new file gets its own from the system, so they are neither
// copied nor compared.
bool kept_by_the_system(std::string_view name) {
  return name == "com.apple.macl" || name == "com.apple.provenance" || name == "com.apple.rootless" ||
         name.starts_with("com.apple.system.");
}

bool is_resource_fork(const std::string& name) { return name == XATTR_RESOURCEFORK_NAME; }

// The options of the descriptor calls: none. XATTR_NOFOLLOW is for a path
// whose last part may be a link; a descriptor is the file itself.
constexpr int descriptor_options = 0;

// The resource fork may be large: it is read and written in pieces at their
// positions. Every other attribute is one piece at position 0.
constexpr std::size_t fork_piece = 65536;

std::size_t piece_at(const std::string& name, std::size_t done, std::size_t size) {
  return is_resource_fork(name) ? std::min(fork_piece, size - done) : size - done;
}

}  // namespace

bool attribute_names(int fd, std::vector<std::string>& names) {
  names.clear();
  ssize_t size = ::flistxattr(fd, nullptr, 0, descriptor_options);
  if (size < 0) return posix_errors.unsupported(errno);  // a file system that keeps none
  std::string list(static_cast<std::size_t>(size), '\0');
  size = ::flistxattr(fd, list.data(), list.size(), descriptor_options);
  if (size < 0) return false;
  list.resize(static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < list.size(); at = list.find('\0', at) + 1) {
    std::string name(list.c_str() + at);
    if (!kept_by_the_system(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return true;
}

std::optional<std::string> attribute_value(int fd, const std::string& name) {
  ssize_t length = ::fgetxattr(fd, name.c_str(), nullptr, 0, 0, descriptor_options);
  if (length < 0) return std::nullopt;
  std::string value(static_cast<std::size_t>(length), '\0');
  std::size_t done = 0;
  while (done < value.size()) {
    std::uint32_t position = is_resource_fork(name) ? static_cast<std::uint32_t>(done) : 0;
    ssize_t got = ::fgetxattr(fd, name.c_str(), value.data() + done, piece_at(name, done, value.size()), position,
                              descriptor_options);
    if (got < 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
    if (got == 0 || !is_resource_fork(name)) break;
  }
  value.resize(done);
  return value;
}

int set_attribute(int fd, const std::string& name, const std::string& value) {
  std::size_t done = 0;
  do {
    std::size_t piece = piece_at(name, done, value.size());
    std::uint32_t position = is_resource_fork(name) ? static_cast<std::uint32_t>(done) : 0;
    if (::fsetxattr(fd, name.c_str(), value.data() + done, piece, position, descriptor_options) != 0) return -1;
    done += piece;
  } while (done < value.size());
  return 0;
}

int remove_attribute(int fd, const std::string& name) { return ::fremovexattr(fd, name.c_str(), descriptor_options); }

const char* capability_attribute() { return ""; }

namespace {

std::optional<unsigned long> flags_of(int fd) {
  unsigned int flags = 0;
  if (file_flags(fd, flags) != 0) return std::nullopt;
  return flags;
}

int set_flags(int fd, unsigned long flags) { return ::fchflags(fd, static_cast<unsigned int>(flags)); }

// The entries of the file's extended ACL, without the text's heading; empty
// where it has none or the file system keeps none.
std::optional<std::string> acl_entries(int fd) {
  acl_t acl = ::acl_get_fd_np(fd, ACL_TYPE_EXTENDED);
  if (acl == nullptr) {
    if (posix_errors.not_found(errno) || posix_errors.unsupported(errno)) return std::string();
    return std::nullopt;
  }
  ssize_t length = 0;
  char* text = ::acl_to_text(acl, &length);
  ::acl_free(acl);
  if (text == nullptr) return std::nullopt;
  std::string entries(text, static_cast<std::size_t>(length));
  ::acl_free(text);
  if (entries.compare(0, 2, "!#") == 0) entries.erase(0, std::min(entries.size(), entries.find('\n') + 1));
  return entries;
}

// A new file may inherit entries from its folder: an empty list takes them
// away where the old file had none.
bool copy_acl(int from, int to) {
  std::optional<std::string> wanted = acl_entries(from);
  std::optional<std::string> present = acl_entries(to);
  if (!wanted || !present) return false;
  if (*wanted == *present) return true;
  acl_t acl = wanted->empty() ? ::acl_init(0) : ::acl_get_fd_np(from, ACL_TYPE_EXTENDED);
  if (acl == nullptr) return false;
  int result = ::acl_set_fd_np(to, acl, ACL_TYPE_EXTENDED);
  ::acl_free(acl);
  return result == 0;
}

struct __attribute__((aligned(4), packed)) CreationTimeRead {
  std::uint32_t length;
  struct timespec created;
};

attrlist creation_time_list() {
  attrlist list{};
  list.bitmapcount = ATTR_BIT_MAP_COUNT;
  list.commonattr = ATTR_CMN_CRTIME;
  return list;
}

// The file's creation date; a file system that keeps none gives a shorter
// answer, and nothing is then to be kept.
enum class Creation { read, none, unreadable };
Creation creation_time(int fd, struct timespec& created) {
  attrlist list = creation_time_list();
  CreationTimeRead read{};
  if (::fgetattrlist(fd, &list, &read, sizeof read, 0) != 0) {
    return posix_errors.unsupported(errno) ? Creation::none : Creation::unreadable;
  }
  if (read.length < sizeof read) return Creation::none;
  created = read.created;
  return Creation::read;
}

bool copy_creation_time(int from, int to) {
  struct timespec wanted {};
  Creation old = creation_time(from, wanted);
  if (old != Creation::read) return old == Creation::none;
  attrlist list = creation_time_list();
  return ::fsetattrlist(to, &list, &wanted, sizeof wanted, 0) == 0;
}

bool same_creation_time(int a, int b) {
  struct timespec first {};
  struct timespec second {};
  Creation of_a = creation_time(a, first);
  Creation of_b = creation_time(b, second);
  if (of_a == Creation::unreadable || of_b == Creation::unreadable) return false;
  return of_a == Creation::none || (of_b == Creation::read && first.tv_sec == second.tv_sec &&
                                    first.tv_nsec == second.tv_nsec);
}

}  // namespace

bool copy_acl_and_creation_time(int from, int to) { return copy_acl(from, to) && copy_creation_time(from, to); }

bool same_acl_and_creation_time(int a, int b) {
  std::optional<std::string> first = acl_entries(a);
  std::optional<std::string> second = acl_entries(b);
  return first && second && *first == *second && same_creation_time(a, b);
}

bool takes_no_change(int folder, const char* name) {
  unsigned int flags = 0;
  return file_flags_at(folder, name, flags) == 0 && bsd_flags::takes_no_change(flags);
}

bool no_sibling_keeps_flags(int fd) { return bsd_flags::no_sibling_keeps_flags(fd, flags_of); }

InodeFlags copyable_flags(int fd) { return bsd_flags::copyable_flags(fd, flags_of); }

// No flag of these needs an empty file.
bool set_flags_before_data(int, const InodeFlags&, FlagsSeen&) { return true; }

bool set_flags_after_data(int fd, const InodeFlags& wanted, FlagsSeen&) {
  return bsd_flags::set_kept_flags(fd, wanted, flags_of, set_flags);
}
