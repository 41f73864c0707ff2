// The new contents go to a file beside the target, are flushed to disk and
// then renamed over it in one step. Where that cannot keep the file what it
// was (several hard links, another owner, a folder that takes no new file),
// the file is rewritten in place instead.
#include "target/posix_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "target/posix_descriptor.h"

namespace {

// Writes all bytes, going on after short and interrupted writes.
bool write_all(int fd, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = ::write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool flush_to_disk(int fd) {
  // Some files (pipes, some special files) cannot be synced; nothing is lost there.
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// Holds back the signals that would end or stop the program, so that the save
// runs to its end and cleans up after itself; they are delivered afterwards.
// Faults such as SIGSEGV are not held: blocking them would not stop them.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGTSTP, SIGXFSZ}) {
      sigaddset(&ending, signal_number);
    }
    sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

struct Target {
  std::string path;       // the real file, symbolic links resolved
  std::string directory;  // the folder that holds it
  std::string base;       // its name in that folder
  std::optional<struct stat> status;  // empty when the file does not exist
};

std::optional<Target> resolve(const char* name) {
  Target target;
  char* real = ::realpath(name, nullptr);
  if (real != nullptr) {
    target.path = real;
    std::free(real);
  } else if (errno == ENOENT) {
    struct stat link;
    if (::lstat(name, &link) == 0) return std::nullopt;  // a dangling link: not ours to replace
    target.path = name;
  } else {
    return std::nullopt;
  }
  std::size_t slash = target.path.rfind('/');
  target.directory = slash == std::string::npos ? "." : target.path.substr(0, slash == 0 ? 1 : slash);
  target.base = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
  struct stat status;
  if (::stat(target.path.c_str(), &status) == 0) target.status = status;
  return target;
}

bool can_link_unnamed_files() { return ::access("/proc/self/fd", X_OK) == 0; }

// The sibling file, unnamed where the host allows it so that nothing is left
// behind if the program dies before the rename; empty when the folder takes no
// new file.
std::optional<std::pair<Descriptor, std::string>> create_sibling(const Target& target, int directory) {
  if (can_link_unnamed_files()) {
    Descriptor unnamed(::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (unnamed.valid()) return std::make_pair(std::move(unnamed), std::string());
  }
  std::string pattern = target.directory + "/." + target.base + ".tamiro-XXXXXX";
  Descriptor named(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!named.valid()) return std::nullopt;
  return std::make_pair(std::move(named), pattern.substr(pattern.rfind('/') + 1));
}

mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Gives the sibling the target's permission bits and owner; false when the
// owner cannot be kept.
bool match_target(int file, const Target& target) {
  if (!target.status) return ::fchmod(file, new_file_mode()) == 0;
  const struct stat& old = *target.status;
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(file, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  return ::fchmod(file, old.st_mode & 07777) == 0;
}

// One save: the file being written, and for a sibling the folder it lives in.
class PosixReplacement final : public FileReplacement {
 public:
  ~PosixReplacement() override {
    if (!sibling_name_.empty()) ::unlinkat(directory_.get(), sibling_name_.c_str(), 0);
  }

  // False when the target cannot be opened for writing.
  bool open(const char* name);

  bool write(const std::uint8_t* bytes, std::size_t count) override {
    return write_all(file_.get(), bytes, count);
  }

  bool commit() override {
    if (!flush_to_disk(file_.get())) return false;
    if (!in_sibling_) return true;
    if (sibling_name_.empty() && !name_sibling()) return false;
    if (::renameat(directory_.get(), sibling_name_.c_str(), directory_.get(), target_base_.c_str()) != 0) {
      return false;
    }
    sibling_name_.clear();  // it is the target now
    ::fsync(directory_.get());
    return true;
  }

 private:
  bool open_in_place(Descriptor writable, const char* name);
  bool open_sibling(const Target& target);
  bool name_sibling();

  SignalsHeld held_;      // first member: held for the whole save, cleanup included
  Descriptor file_;
  bool in_sibling_ = false;
  Descriptor directory_;  // the sibling's folder
  std::string target_base_;
  std::string sibling_name_;  // while the sibling has a name of its own
};

bool PosixReplacement::open(const char* name) {
  std::optional<Target> target = resolve(name);
  if (!target) return open_in_place(Descriptor(), name);
  // The target itself must take writing, though a rename would get past a
  // read-only file. Opening it does not truncate it.
  Descriptor writable;
  if (target->status) {
    writable = Descriptor(::open(target->path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!writable.valid()) return false;
    if (!S_ISREG(target->status->st_mode) || target->status->st_nlink > 1) {
      return open_in_place(std::move(writable), target->path.c_str());
    }
  }
  if (open_sibling(*target)) return true;
  return open_in_place(std::move(writable), target->path.c_str());
}

bool PosixReplacement::open_in_place(Descriptor writable, const char* name) {
  if (!writable.valid()) {
    writable = Descriptor(::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666));
    if (!writable.valid()) return false;
  } else {
    int flags = ::fcntl(writable.get(), F_GETFL);
    ::fcntl(writable.get(), F_SETFL, flags & ~O_NONBLOCK);
    ::ftruncate(writable.get(), 0);
  }
  file_ = std::move(writable);
  return true;
}

bool PosixReplacement::open_sibling(const Target& target) {
  directory_ = Descriptor(::open(target.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory_.valid()) return false;
  std::optional<std::pair<Descriptor, std::string>> sibling = create_sibling(target, directory_.get());
  if (!sibling) return false;
  file_ = std::move(sibling->first);
  sibling_name_ = sibling->second;
  target_base_ = target.base;
  if (!match_target(file_.get(), target)) {
    if (!sibling_name_.empty()) ::unlinkat(directory_.get(), sibling_name_.c_str(), 0);
    sibling_name_.clear();
    file_.reset();
    return false;
  }
  in_sibling_ = true;
  return true;
}

bool PosixReplacement::name_sibling() {
  std::string proc_path = "/proc/self/fd/" + std::to_string(file_.get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate =
        "." + target_base_ + ".tamiro-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    if (::linkat(AT_FDCWD, proc_path.c_str(), directory_.get(), candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      sibling_name_ = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

std::unique_ptr<FileReplacement> begin_posix_replacement(const char* name) {
  auto replacement = std::make_unique<PosixReplacement>();
  if (!replacement->open(name)) return nullptr;
  return replacement;
}
