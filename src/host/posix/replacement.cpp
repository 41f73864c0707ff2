// The new contents go to a file beside the target, are flushed to disk and
// then renamed over it in one step. Where a rename cannot keep the file what
// it was (several hard links, another owner, attributes we cannot copy, a
// folder that takes no new file), the file is rewritten in place instead:
// only the bytes that changed, never truncated, so its size never changes.
#include "host/posix/replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "host/posix/descriptor.h"
#include "host/posix/io.h"
#include "host/posix/stamp.h"
#include "target/changed_runs.h"

namespace {

constexpr int most_link_hops = 40;  // as the kernel allows before ELOOP
constexpr int most_name_attempts = 100;

bool flush_to_disk(int fd) {
  // Some files (pipes, some special files) cannot be synced; nothing is lost there.
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// For the length of the save: the signals that would end or stop the program
// are held back, so that it runs to its end and cleans up after itself, and
// are delivered afterwards. A write past the file-size limit must fail with
// EFBIG rather than end the program, so SIGXFSZ is ignored meanwhile. Faults
// such as SIGSEGV are not held: blocking them would not stop them.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGTSTP}) {
      sigaddset(&ending, signal_number);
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
std::optional<Resolved> resolve(const char* name) {
  Resolved at{Descriptor(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)), name};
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

// Copies every extended attribute (ACLs, capabilities, user attributes);
// false when one of them cannot be read or set.
bool copy_attributes(int from, int to) {
  ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;  // the filesystem keeps none
  std::string names(static_cast<std::size_t>(size), '\0');
  size = ::flistxattr(from, names.data(), names.size());
  if (size < 0) return false;
  names.resize(static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const char* name = names.c_str() + at;
    ssize_t length = ::fgetxattr(from, name, nullptr, 0);
    if (length < 0) return false;
    std::string value(static_cast<std::size_t>(length), '\0');
    length = ::fgetxattr(from, name, value.data(), value.size());
    if (length < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(length), 0) != 0) {
      return false;
    }
  }
  return true;
}

bool can_link_unnamed_files() {
#ifdef TAMIRO_NAMED_SIBLING_ONLY
  return false;  // a test build that takes the path of hosts without unnamed files
#else
  return ::access("/proc/self/fd", X_OK) == 0;
#endif
}

// How making the sibling ended.
enum class SiblingOutcome {
  made,
  rewrite_in_place,  // the folder takes no new file, or the sibling cannot be what the file is
  failed,
};

// One save: the target, opened at the check, and for a rename the sibling
// and the folder that holds both.
class PosixReplacement final : public FileReplacement {
 public:
  ~PosixReplacement() override {
    if (!sibling_name_.empty()) ::unlinkat(folder_.get(), sibling_name_.c_str(), 0);
  }

  // Empty when the target may be replaced; else why not.
  std::optional<ReplaceRefusal> open(const char* name, const FileStamp& expected);

  bool write(const std::uint8_t* bytes, std::size_t count) override {
    bool written = sibling_.valid() ? write_all(sibling_.get(), bytes, count) : write_changes(bytes, count);
    offset_ += count;
    return written;
  }

  bool commit() override {
    if (!sibling_.valid()) return flush_to_disk(target_.get());
    if (!flush_to_disk(sibling_.get())) return false;
    if (sibling_name_.empty() && !name_sibling()) return false;
    if (::renameat(folder_.get(), sibling_name_.c_str(), folder_.get(), base_.c_str()) != 0) return false;
    sibling_name_.clear();  // it is the target now
    renamed_ = true;
    return sync_folder();
  }

  std::optional<FileStamp> stamp_after_failure() const override {
    int now = renamed_ ? sibling_.get() : written_in_place_ ? target_.get() : -1;
    struct stat status;
    if (now < 0 || ::fstat(now, &status) != 0) return std::nullopt;
    return stamp_of(status);
  }

 private:
  bool write_changes(const std::uint8_t* bytes, std::size_t count);
  // A hidden name beside the target, unique to this process and attempt.
  std::string sibling_name(int attempt) const {
    return "." + base_ + ".tamiro-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
  }
  SiblingOutcome make_sibling(const struct stat& old);
  Descriptor create_sibling();
  SiblingOutcome match_target(const struct stat& old);
  bool name_sibling();
  bool sync_folder();

  SignalsHeld held_;  // first member: held for the whole save, cleanup included
  Descriptor target_;
  Descriptor folder_;
  std::string base_;  // the target's name in its folder
  Descriptor sibling_;
  std::string sibling_name_;  // while the sibling has a name of its own
  std::size_t offset_ = 0;
  std::vector<std::uint8_t> on_disk_;  // the piece of the file a rewrite in place goes over
  bool written_in_place_ = false;
  bool renamed_ = false;
};

std::optional<ReplaceRefusal> PosixReplacement::open(const char* name, const FileStamp& expected) {
  std::optional<Resolved> resolved = resolve(name);
  if (!resolved) return refusal_for(errno);
  folder_ = std::move(resolved->folder);
  base_ = std::move(resolved->base);
  // Opening for writing does not truncate; it proves the file takes writing,
  // though a rename would get past a read-only file. Reading as well lets a
  // rewrite in place leave the bytes that stay as they are.
  constexpr int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  target_ = Descriptor(::openat(folder_.get(), base_.c_str(), O_RDWR | flags));
  if (!target_.valid() && errno == EACCES) {
    target_ = Descriptor(::openat(folder_.get(), base_.c_str(), O_WRONLY | flags));
  }
  if (!target_.valid()) return refusal_for(errno);
  struct stat status;
  if (::fstat(target_.get(), &status) != 0) return ReplaceRefusal::failed;
  if (stamp_of(status) != expected) return ReplaceRefusal::changed;
  // Root may write anything; a file without a write bit is still refused.
  if ((status.st_mode & 0222) == 0) return ReplaceRefusal::cannot_open;
  ::fcntl(target_.get(), F_SETFL, ::fcntl(target_.get(), F_GETFL) & ~O_NONBLOCK);
  if (!S_ISREG(status.st_mode) || status.st_nlink > 1) return std::nullopt;
  if (make_sibling(status) == SiblingOutcome::failed) return ReplaceRefusal::failed;
  return std::nullopt;
}

// In place, only the bytes that differ from what the file holds are written.
// A file we may not read is written whole.
bool PosixReplacement::write_changes(const std::uint8_t* bytes, std::size_t count) {
  on_disk_.resize(count);
  ssize_t got = retry_interrupted(
      [&] { return ::pread(target_.get(), on_disk_.data(), count, static_cast<off_t>(offset_)); });
  if (got != static_cast<ssize_t>(count)) on_disk_.clear();
  for (ByteRun run : changed_runs({bytes, count}, on_disk_)) {
    written_in_place_ = true;
    if (!write_all_at(target_.get(), bytes + run.start, run.length, static_cast<off_t>(offset_ + run.start))) {
      return false;
    }
  }
  return true;
}

SiblingOutcome PosixReplacement::make_sibling(const struct stat& old) {
  sibling_ = create_sibling();
  if (!sibling_.valid()) {
    bool refused = errno == EACCES || errno == EPERM || errno == EROFS;
    return refused ? SiblingOutcome::rewrite_in_place : SiblingOutcome::failed;
  }
  SiblingOutcome outcome = match_target(old);
  if (outcome == SiblingOutcome::made) return outcome;
  if (!sibling_name_.empty()) ::unlinkat(folder_.get(), sibling_name_.c_str(), 0);
  sibling_name_.clear();
  sibling_.reset();
  return outcome;
}

// The sibling, unnamed where the host allows it so that nothing is left
// behind if the program dies before the rename.
Descriptor PosixReplacement::create_sibling() {
  if (can_link_unnamed_files()) {
    Descriptor unnamed(::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    // Filesystems without unnamed files say so in one of these ways.
    if (unnamed.valid() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return unnamed;
  }
  for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
    std::string candidate = sibling_name(attempt);
    Descriptor named(::openat(folder_.get(), candidate.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (named.valid()) {
      sibling_name_ = candidate;
      return named;
    }
    if (errno != EEXIST) break;
  }
  return Descriptor();
}

// Gives the sibling the target's owner, permission bits and extended
// attributes. An owner or attributes that we may not give it call for a
// rewrite in place. The owner goes first, since changing it clears set-id
// bits and capabilities.
SiblingOutcome PosixReplacement::match_target(const struct stat& old) {
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(sibling_.get(), old.st_uid, old.st_gid) != 0) {
    return SiblingOutcome::rewrite_in_place;
  }
  if (::fchmod(sibling_.get(), old.st_mode & 07777) != 0) return SiblingOutcome::failed;
  if (!copy_attributes(target_.get(), sibling_.get())) return SiblingOutcome::rewrite_in_place;
  return SiblingOutcome::made;
}

bool PosixReplacement::name_sibling() {
  std::string proc_path = "/proc/self/fd/" + std::to_string(sibling_.get());
  for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
    std::string candidate = sibling_name(attempt);
    if (::linkat(AT_FDCWD, proc_path.c_str(), folder_.get(), candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      sibling_name_ = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Makes the rename itself durable. A folder we may not read cannot be opened
// for fsync; syncing its whole filesystem does the same there.
bool PosixReplacement::sync_folder() {
  Descriptor readable(::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.valid()) return flush_to_disk(readable.get());
  return ::syncfs(sibling_.get()) == 0;
}

}  // namespace

ReplacementStart begin_posix_replacement(const char* name, const FileStamp& expected) {
  auto replacement = std::make_unique<PosixReplacement>();
  if (std::optional<ReplaceRefusal> refusal = replacement->open(name, expected)) {
    return {nullptr, *refusal};
  }
  return {std::move(replacement), ReplaceRefusal::failed};
}
