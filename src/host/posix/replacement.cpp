// The system calls of a save on a POSIX host: the target found through its
// links and checked, the signals held, and a sibling made the target's twin
// and renamed over it. Which way a save goes is decided above the host.
#include "host/posix/replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "host/posix/descriptor.h"
#include "host/posix/io.h"
#include "host/posix/stamp.h"
#include "target/replacement.h"

namespace {

constexpr int most_link_hops = 40;  // as the kernel allows before ELOOP

bool flush_to_disk(int fd) {
  // Some files (pipes, some special files) cannot be synced; nothing is lost there.
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// For the length of the save: every signal whose default action ends or
// stops the program is held back, so that it runs to its end and cleans up
// after itself, and is delivered afterwards. A write past the file-size limit
// must fail with EFBIG rather than end the program, so SIGXFSZ is ignored
// meanwhile (blocked, it would wait and end the program afterwards). Faults
// such as SIGSEGV are not held: blocking them would not stop them.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t ending;
    sigfillset(&ending);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGKILL, SIGSTOP, SIGXFSZ}) {
      sigdelset(&ending, fault);
    }
    sigprocmask(SIG_BLOCK, &ending, &previous_mask_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous_size_limit_);
  }
  ~SignalsHeld() {
    sigaction(SIGXFSZ, &previous_size_limit_, nullptr);
    sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_mask_;
  struct sigaction previous_size_limit_ {};
};

// Where a name leads once its symbolic links are followed: the folder that
// holds the real file, open, and the file's name in it.
struct Resolved {
  Descriptor folder;
  std::string base;
};

std::optional<std::string> read_link(int folder, const std::string& name) {
  std::string text(256, '\0');
  for (;;) {
    ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// Follows the links one hop at a time, holding each folder as a descriptor
// that needs no read right, so no path has to fit in PATH_MAX. Empty, with
// errno set, when a folder on the way cannot be reached.
std::optional<Resolved> resolve(int start, const std::string& name) {
  Resolved at{Descriptor(::openat(start, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)), name};
  if (!at.folder.valid()) return std::nullopt;
  for (int hop = 0; hop <= most_link_hops; ++hop) {
    std::size_t slash = at.base.rfind('/');
    if (slash != std::string::npos) {
      std::string folder = slash == 0 ? "/" : at.base.substr(0, slash);
      at.folder = Descriptor(::openat(at.folder.get(), folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!at.folder.valid()) return std::nullopt;
      at.base.erase(0, slash + 1);
    }
    if (at.base.empty()) {
      errno = EISDIR;
      return std::nullopt;
    }
    std::optional<std::string> link = read_link(at.folder.get(), at.base);
    if (!link) {
      // Not a link (or not there): the open that follows tells which.
      if (errno == EINVAL || errno == ENOENT) return at;
      return std::nullopt;
    }
    at.base = std::move(*link);
  }
  errno = ELOOP;
  return std::nullopt;
}

ReplaceRefusal refusal_for(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EISDIR:  // a folder put in the file's place
    case EEXIST:  // a file made where the removed one was
    case ELOOP:  // a link put in the file's place since it was followed
      return ReplaceRefusal::changed;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return ReplaceRefusal::cannot_open;
    default:
      return ReplaceRefusal::failed;
  }
}

// One save at a time: an exclusive lock on the target, tried for a bounded
// while so that another session's save can never hang this one. Where the
// filesystem has no locks (some network and FUSE mounts), the save goes on
// without one.
bool lock(int fd) {
  constexpr int most_tries = 40;
  constexpr useconds_t pause = 50000;
  for (int attempt = 0; attempt < most_tries; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOTSUP || errno == EINVAL) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    ::usleep(pause);
  }
  return false;
}

// True when the name still leads to the file that was opened and locked: a
// file replaced since still matches its own descriptor, but no longer the
// name, and a removed one has no link left.
bool still_named(int folder, const std::string& base, const struct stat& opened) {
  struct stat now;
  if (::fstatat(folder, base.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return now.st_dev == opened.st_dev && now.st_ino == opened.st_ino && opened.st_nlink > 0;
}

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

constexpr char capability_attribute[] = "security.capability";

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

// A sibling's name beside `base`, unique to this process; where the
// folder's names cannot be that long, a short one.
template <typename Try>
std::string name_beside(const std::string& base, Try try_name) {
  bool too_long = false;
  auto attempt = [&](const std::string& name) {
    NameTry result = try_name(name);
    too_long = result == NameTry::too_long;
    return result;
  };
  unsigned long process = static_cast<unsigned long>(::getpid());
  std::string name = try_sibling_names<char>(base, process, attempt);
  if (name.empty() && too_long) name = try_sibling_names<char>(std::string_view("kx"), process, attempt);
  return name;
}

// A sibling in the target's folder. Unnamed where the host allows it, so
// that nothing is left behind if the program dies before the rename.
class PosixSibling final : public Sibling {
 public:
  // `folder` and `target` are the target's, held open by it for as long as
  // the sibling lives.
  PosixSibling(int folder, std::string base, int target, const struct stat& old, Descriptor file, std::string name)
      : folder_(folder), base_(std::move(base)), target_(target), old_(old), file_(std::move(file)),
        name_(std::move(name)) {}
  ~PosixSibling() override { remove_name(); }
  PosixSibling(const PosixSibling&) = delete;
  PosixSibling& operator=(const PosixSibling&) = delete;

  int fd() const { return file_.get(); }
  void remove_name() {
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    name_.clear();
  }

  bool write(const std::uint8_t* bytes, std::size_t count) override { return write_all(file_.get(), bytes, count); }

  CommitOutcome commit() override {
    if (CommitOutcome twin = become_twin(); twin != CommitOutcome::done) return twin;
    if (!flush_to_disk(file_.get())) return CommitOutcome::failed;
    if (name_.empty() && !link_name()) return CommitOutcome::failed;
    if (::renameat(folder_, name_.c_str(), folder_, base_.c_str()) != 0) {
      // A file mounted on its own, or over a mount: no rename reaches it.
      return errno == EBUSY || errno == EXDEV ? CommitOutcome::rewrite_in_place : CommitOutcome::failed;
    }
    name_.clear();  // it is the target now
    renamed_ = true;
    return sync_folder() ? CommitOutcome::done : CommitOutcome::failed;
  }

  std::optional<FileStamp> stamp_in_place() const override {
    struct stat status;
    if (!renamed_ || ::fstat(file_.get(), &status) != 0) return std::nullopt;
    return stamp_of(status);
  }

 private:
  // After the data, which would clear them: the owner (which clears set-id
  // bits and capabilities), the attributes, then the mode with its set-id
  // bits, and a check that all of it held. What we may not give the sibling
  // calls for a rewrite in place.
  CommitOutcome become_twin() {
    struct stat now;
    if (::fstat(file_.get(), &now) != 0) return CommitOutcome::failed;
    if ((now.st_uid != old_.st_uid || now.st_gid != old_.st_gid) &&
        ::fchown(file_.get(), old_.st_uid, old_.st_gid) != 0) {
      return CommitOutcome::rewrite_in_place;
    }
    if (!copy_attributes(target_, file_.get())) return CommitOutcome::rewrite_in_place;
    if (::fchmod(file_.get(), old_.st_mode & 07777) != 0) return CommitOutcome::failed;
    // The mode may have cleared the capability again: set it once more.
    if (std::optional<std::string> capability = attribute_value(target_, capability_attribute)) {
      if (::fsetxattr(file_.get(), capability_attribute, capability->data(), capability->size(), 0) != 0) {
        return CommitOutcome::rewrite_in_place;
      }
    }
    return is_twin(old_, target_, file_.get()) ? CommitOutcome::done : CommitOutcome::rewrite_in_place;
  }

  bool link_name() {
    std::string proc_path = "/proc/self/fd/" + std::to_string(file_.get());
    name_ = name_beside(base_, [&](const std::string& name) {
      if (::linkat(AT_FDCWD, proc_path.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return NameTry::done;
      return errno == EEXIST ? NameTry::taken : errno == ENAMETOOLONG ? NameTry::too_long : NameTry::failed;
    });
    return !name_.empty();
  }

  // Makes the rename itself durable. A folder we may not read cannot be
  // opened for fsync; syncing its whole filesystem does the same there.
  bool sync_folder() {
    Descriptor readable(::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.valid()) return flush_to_disk(readable.get());
    return ::syncfs(file_.get()) == 0;
  }

  int folder_;
  std::string base_;
  int target_;
  struct stat old_;
  Descriptor file_;
  std::string name_;  // while the sibling has a name of its own
  bool renamed_ = false;
};

// The target, opened at the check, and the folder that holds it.
class PosixSaveTarget final : public SaveTarget {
 public:
  explicit PosixSaveTarget(SiblingNaming naming) : naming_(naming) {}

  // Empty when the target may be saved over; else why not.
  std::optional<ReplaceRefusal> open(int folder, const std::string& name, const FileStamp& expected);

  bool replaceable() const override {
    return S_ISREG(status_.st_mode) && status_.st_nlink <= 1 && !mount_root_ && !created_;
  }
  bool created() const override { return created_; }
  bool can_keep_privileges() const override;
  bool restore_privileges() override;

  bool readable() const override { return readable_; }

  bool fits_size_limit(std::uint64_t end) const override {
    struct rlimit limit;
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || end <= limit.rlim_cur;
  }

  bool read_at(std::uint8_t* buffer, std::size_t count, std::uint64_t offset) override {
    ssize_t got = retry_interrupted(
        [&] { return ::pread(target_.get(), buffer, count, static_cast<off_t>(offset)); });
    return got == static_cast<ssize_t>(count);
  }

  bool write_at(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) override {
    return write_all_at(target_.get(), bytes, count, static_cast<off_t>(offset));
  }

  bool flush() override { return flush_to_disk(target_.get()); }

  std::optional<FileStamp> stamp() const override {
    struct stat status;
    if (::fstat(target_.get(), &status) != 0) return std::nullopt;
    return stamp_of(status);
  }

  SiblingStart make_sibling() override;

 private:
  Descriptor create_sibling(std::string& name);
  void create_again(const FileStamp& expected);

  // First member: once the lock is held, so are the signals, for the whole
  // save, cleanup included.
  std::optional<SignalsHeld> held_;
  SiblingNaming naming_;
  Descriptor folder_;
  std::string base_;  // the target's name in its folder
  Descriptor target_;
  bool readable_ = false;
  bool created_ = false;
  bool mount_root_ = false;  // a file mounted on its own place (a bind mount)
  std::optional<std::string> capability_;
  struct stat status_ {};
};

// True when the effective user is in the group.
bool in_group(gid_t group) {
  if (::getegid() == group) return true;
  int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
  count = ::getgroups(count, groups.data());
  return count >= 0 && std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

// True when the file is a mount point of its own, which no rename replaces.
bool is_mount_root(int folder, const std::string& base) {
#ifdef STATX_ATTR_MOUNT_ROOT
  struct statx status;
  if (::statx(folder, base.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &status) != 0) return false;
  return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
#else
  (void)folder;
  (void)base;
  return false;
#endif
}

// A write by anyone but a privileged process clears the set-id bits, and any
// write clears a capability. Root sets both again; the owner sets the set-id
// bits again, the group one only as a member of the group.
bool PosixSaveTarget::can_keep_privileges() const {
  bool set_id = (status_.st_mode & (S_ISUID | S_ISGID)) != 0;
  if (!set_id && !capability_) return true;
  if (::geteuid() == 0) return true;
  if (capability_ || ::geteuid() != status_.st_uid) return false;
  return (status_.st_mode & S_ISGID) == 0 || in_group(status_.st_gid);
}

bool PosixSaveTarget::restore_privileges() {
  if ((status_.st_mode & (S_ISUID | S_ISGID)) != 0 && ::fchmod(target_.get(), status_.st_mode & 07777) != 0) {
    return false;
  }
  if (capability_ &&
      ::fsetxattr(target_.get(), capability_attribute, capability_->data(), capability_->size(), 0) != 0) {
    return false;
  }
  struct stat now;
  return ::fstat(target_.get(), &now) == 0 && (now.st_mode & 07777) == (status_.st_mode & 07777);
}

std::optional<ReplaceRefusal> PosixSaveTarget::open(int folder, const std::string& name, const FileStamp& expected) {
  std::optional<Resolved> resolved = resolve(folder, name);
  if (!resolved) return refusal_for(errno);
  folder_ = std::move(resolved->folder);
  base_ = std::move(resolved->base);
  // Opening for writing does not truncate; it proves the file takes writing,
  // though a rename would get past a read-only file. Reading as well lets a
  // rewrite in place leave the bytes that stay as they are.
  constexpr int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  target_ = Descriptor(::openat(folder_.get(), base_.c_str(), O_RDWR | flags));
  readable_ = target_.valid();
  if (!target_.valid() && errno == EACCES) {
    target_ = Descriptor(::openat(folder_.get(), base_.c_str(), O_WRONLY | flags));
  }
  if (!target_.valid() && errno == ENOENT) create_again(expected);
  if (!target_.valid()) return refusal_for(errno);
  if (!lock(target_.get())) return ReplaceRefusal::failed;
  held_.emplace();
  if (::fstat(target_.get(), &status_) != 0) return ReplaceRefusal::failed;
  if (!still_named(folder_.get(), base_, status_)) return ReplaceRefusal::changed;
  if (!created_ && stamp_of(status_) != expected) return ReplaceRefusal::changed;
  // Root may write anything; a file without a write bit is still refused.
  if ((status_.st_mode & 0222) == 0) return ReplaceRefusal::cannot_open;
  ::fcntl(target_.get(), F_SETFL, ::fcntl(target_.get(), F_GETFL) & ~O_NONBLOCK);
  mount_root_ = is_mount_root(folder_.get(), base_);
  capability_ = attribute_value(target_.get(), capability_attribute);
  return std::nullopt;
}

// The file loaded is gone: it is made again where it was, never over a file
// that appeared meanwhile, with the loaded permission bits but no set-id bit.
void PosixSaveTarget::create_again(const FileStamp& expected) {
  constexpr int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  target_ = Descriptor(::openat(folder_.get(), base_.c_str(), flags, 0600));
  if (!target_.valid()) return;
  readable_ = true;
  created_ = true;
  ::fchmod(target_.get(), static_cast<mode_t>(expected.permissions) & 0777);
}

SiblingStart PosixSaveTarget::make_sibling() {
  std::string name;
  Descriptor file = create_sibling(name);
  if (!file.valid()) {
    bool refused = errno == EACCES || errno == EPERM || errno == EROFS;
    return {nullptr, refused ? SiblingOutcome::rewrite_in_place : SiblingOutcome::failed};
  }
  return {std::make_unique<PosixSibling>(folder_.get(), base_, target_.get(), status_, std::move(file), std::move(name)),
          SiblingOutcome::made};
}

Descriptor PosixSaveTarget::create_sibling(std::string& name) {
  if (naming_ == SiblingNaming::unnamed_where_possible && ::access("/proc/self/fd", X_OK) == 0) {
    Descriptor unnamed(::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    // Filesystems without unnamed files say so in one of these ways.
    if (unnamed.valid() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return unnamed;
  }
  Descriptor named;
  name = name_beside(base_, [&](const std::string& candidate) {
    named = Descriptor(::openat(folder_.get(), candidate.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (named.valid()) return NameTry::done;
    return errno == EEXIST ? NameTry::taken : errno == ENAMETOOLONG ? NameTry::too_long : NameTry::failed;
  });
  return named;
}

}  // namespace

SaveTargetStart open_posix_save_target(int folder, const std::string& name, const FileStamp& expected,
                                       SiblingNaming naming) {
  auto target = std::make_unique<PosixSaveTarget>(naming);
  if (std::optional<ReplaceRefusal> refusal = target->open(folder, name, expected)) return {nullptr, *refusal};
  return {std::move(target)};
}
