// The user's editor on a POSIX host, run as system(3) and git run one: the
// command through /bin/sh, so that EDITOR="code --wait" works; the child
// with default signal dispositions and the user's signal mask; this process
// ignoring SIGINT and SIGQUIT meanwhile, which are the editor's own keys;
// and the terminal in the user's own mode for as long as the editor runs.
#include "host/posix/edit_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/posix/descriptor.h"
#include "host/posix/ending_caught.h"
#include "host/posix/extensions.h"
#include "host/posix/io.h"
#include "host/posix/stamp.h"
#include "host/posix/no_linux.h"

extern char** environ;

namespace {

// A variable that is set and not empty.
const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// SIGINT and SIGQUIT ignored while it lives, then put back.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~InterruptsIgnored() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

constexpr char text_name[] = "kx.txt";

// Removes all that the folder holds, subfolders included, through its
// descriptor: never by a path that someone could have redirected.
void empty_folder(int folder) {
  for (const std::string& name : entry_names(folder)) {
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno != EISDIR) continue;
    Descriptor inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inner.valid()) empty_folder(inner.get());
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
}

// Interrupted early by a signal, which is what the caller looks for.
void pause_a_little(long milliseconds) {
  struct timespec pause {0, milliseconds * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
}

// The private folder, held by its descriptor from its creation to its
// removal, and everything in it reached through that descriptor. Only the
// editor gets a path, an absolute one.
class PosixEditSession final : public EditSession {
 public:
  PosixEditSession(Descriptor parent, std::string name, Descriptor folder, std::string path,
                   PosixTerminalMode& terminal)
      : parent_(std::move(parent)), name_(std::move(name)), folder_(std::move(folder)),
        file_(path + "/" + text_name), terminal_(terminal) {}
  ~PosixEditSession() override {
    if (moved_) return;  // kept, with all it holds
    empty_folder(folder_.get());
    // Only while the name still leads to the folder this session made.
    struct stat own;
    if (name_leads_to(parent_.get(), name_.c_str(), folder_.get(), own)) {
      ::unlinkat(parent_.get(), name_.c_str(), AT_REMOVEDIR);
    }
  }

  bool write(std::string_view text) override {
    Descriptor file(::openat(folder_.get(), text_name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    return file.valid() && write_all(file.get(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }

  // Non-blocking and never through a link, so that a FIFO or a link the
  // editor left cannot hang the read or lead elsewhere.
  std::optional<std::string> read() override {
    Descriptor file(::openat(folder_.get(), text_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return read_all(file.get());
  }

  bool text_is_a_file() override {
    struct stat status;
    return ::fstatat(folder_.get(), text_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(status.st_mode);
  }

  std::optional<int> run_editor(const EditorCommand& editor) override;
  std::optional<std::string> keep(const std::vector<std::string>& folders) override;
  std::optional<std::string> keep_folder(const std::vector<std::string>& folders) override;
  int ending_signal() const override { return EndingCaught::received(); }

 private:
  // Runs the program the first word names (looked up in PATH when asked)
  // with the words as its arguments, and waits for it.
  std::optional<int> spawn_and_wait(std::vector<std::string> words, bool search_path);
  bool wait_for(pid_t child, int& status);
  static constexpr int most_waits_for_the_editor = 60;  // of 50 ms: three seconds

  EndingCaught caught_;  // first: caught until the folder is gone
  Descriptor parent_;
  std::string name_;
  Descriptor folder_;
  std::string file_;  // the text's absolute path, for the editor
  PosixTerminalMode& terminal_;
  bool moved_ = false;  // the folder went to the user's folder whole
};

// The command is shell text, as git takes it: quotes, ~, arguments and an
// assignment before the command all work through /bin/sh -c '<command> "$@"'.
// No exec there, which `FOO=1 vi` would break. A command without any of the
// shell's special characters is a program's name or path, and is run
// directly, as git runs it: then no shell stands between the terminal's
// Ctrl-C and the editor (dash would end on it, whatever the editor did).
std::optional<int> PosixEditSession::run_editor(const EditorCommand& editor) {
  const std::string& command = editor.command;
  if (command.find_first_of("|&;<>()$`\\\"' \t\n*?[#~=%") == std::string::npos) {
    return spawn_and_wait({command, file_}, true);
  }
  return spawn_and_wait({"/bin/sh", "-c", command + " \"$@\"", command, file_}, false);
}

std::optional<int> PosixEditSession::spawn_and_wait(std::vector<std::string> words, bool search_path) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  sigset_t user_mask;
  sigprocmask(SIG_SETMASK, nullptr, &user_mask);
  posix_spawnattr_setsigmask(&attributes, &user_mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  TerminalHandedBack handed_back(terminal_);
  InterruptsIgnored ignored;
  pid_t child = -1;
  auto spawn = search_path ? posix_spawnp : posix_spawn;
  bool started = spawn(&child, arguments[0], nullptr, &attributes, arguments.data(), environ) == 0;
  posix_spawnattr_destroy(&attributes);
  if (!started) return std::nullopt;
  int status = 0;
  if (!wait_for(child, status)) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Waits for the editor, a tenth of a second at a time, so that a signal
// that came between the start and the wait is seen too. A signal that would
// end the program goes to the editor as well, and it gets a few seconds to
// end; false when it did not.
bool PosixEditSession::wait_for(pid_t child, int& status) {
  for (;;) {
    if (int signal = EndingCaught::received()) {
      ::kill(child, signal);
      for (int waited = 0; waited < most_waits_for_the_editor; ++waited) {
        if (::waitpid(child, &status, WNOHANG) == child) return true;
        pause_a_little(50);
      }
      return false;
    }
    pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) return true;
    if (ended < 0 && errno != EINTR) return false;
    pause_a_little(100);
  }
}

std::optional<std::string> PosixEditSession::keep_folder(const std::vector<std::string>& folders) {
  std::vector<std::string> names = entry_names(folder_.get());
  if (std::all_of(names.begin(), names.end(), [](const std::string& name) { return name == text_name; })) {
    return std::nullopt;
  }
  for (const std::string& base : folders) {
    // An empty folder of its own takes the session's in one rename.
    std::string kept = base + "/tamiro-kept-XXXXXX";
    if (::mkdtemp(kept.data()) == nullptr) continue;
    if (::renameat(parent_.get(), name_.c_str(), AT_FDCWD, kept.c_str()) == 0) {
      moved_ = true;
      return kept;
    }
    ::rmdir(kept.c_str());
  }
  return std::nullopt;
}

std::optional<std::string> PosixEditSession::keep(const std::vector<std::string>& folders) {
  std::optional<std::string> text = read();
  if (!text) return std::nullopt;
  for (const std::string& base : folders) {
    std::string pattern = base + "/tamiro-kept-XXXXXX.txt";
    int fd = make_unique_file(pattern, 4);
    if (fd < 0) continue;
    Descriptor kept(fd);
    if (write_all(kept.get(), reinterpret_cast<const std::uint8_t*>(text->data()), text->size()) &&
        ::fsync(kept.get()) == 0) {
      return pattern;
    }
    ::unlink(pattern.c_str());
  }
  return std::nullopt;
}

}  // namespace

std::string posix_temporary_folder() { return posix_temporary_folders().front(); }

std::optional<std::string> posix_own_editor() {
  // vi needs a terminal on both ends, and one that is not dumb.
  const char* term = std::getenv("TERM");
  bool terminal = ::isatty(0) == 1 && ::isatty(1) == 1 && !(term != nullptr && std::string(term) == "dumb");
  if (!terminal) return std::nullopt;
  return "vi";
}

std::vector<std::string> posix_temporary_folders() {
  std::vector<std::string> folders;
  if (const char* folder = variable("TMPDIR")) folders.emplace_back(folder);
  folders.emplace_back("/tmp");
  return folders;
}

std::optional<FolderSafety> posix_folder_safety(const std::string& folder) {
  struct stat status;
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return FolderSafety{status.st_uid == ::geteuid() || status.st_uid == 0, (status.st_mode & 022) != 0,
                      (status.st_mode & S_ISVTX) != 0};
}

// Made with a name of its own (mkdtemp, mode 0700), then held: the folder
// that holds it by one descriptor, itself by another, checked to be what
// was made.
std::unique_ptr<EditSession> open_posix_edit_session(const std::string& parent_path, PosixTerminalMode& terminal) {
  std::string absolute = parent_path;
  if (!absolute.starts_with('/')) absolute = std::filesystem::current_path().string() + "/" + absolute;
  Descriptor parent(::open(absolute.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) return nullptr;
  std::string pattern = absolute + "/tamiro-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return nullptr;
  std::string name = pattern.substr(pattern.rfind('/') + 1);
  Descriptor folder(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status;
  if (!folder.valid() || ::fstat(folder.get(), &status) != 0 || status.st_uid != ::geteuid() ||
      (status.st_mode & 077) != 0) {
    return nullptr;
  }
  return std::make_unique<PosixEditSession>(std::move(parent), name, std::move(folder), pattern, terminal);
}
