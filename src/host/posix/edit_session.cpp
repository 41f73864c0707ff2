// The user's editor on a POSIX host, run as git runs one: a command with
// the shell's special characters through /bin/sh, so that EDITOR="code
// --wait" works; the child with default signal dispositions and the user's
// signal mask, in a process group of its own that has the terminal while it
// runs, so that a signal sent on reaches it through any shell; this process
// ignoring SIGINT and SIGQUIT meanwhile, which are the editor's own keys;
// and the terminal in the user's own mode for as long as the editor runs.
#include "host/posix/edit_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/posix/descriptor.h"
#include "host/posix/ending_caught.h"
#include "host/posix/ending_held.h"
#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"
#include "host/posix/folder_copy.h"
#include "host/posix/io.h"
#include "host/posix/stamp.h"
#include "host/posix/streams.h"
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

// SIGTTOU blocked for the length of a call that changes the terminal from
// what may be a background process group.
template <typename Call>
void without_stopping(Call call) {
  sigset_t stop, previous;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTTOU);
  sigprocmask(SIG_BLOCK, &stop, &previous);
  call();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// The terminal of standard input handed to the editor's process group,
// where this process has it, and taken back when it goes.
class TerminalHandedOn {
 public:
  TerminalHandedOn(pid_t group, bool foreground) : group_(group), handed_(foreground) { give(); }
  ~TerminalHandedOn() { take(); }
  TerminalHandedOn(const TerminalHandedOn&) = delete;
  TerminalHandedOn& operator=(const TerminalHandedOn&) = delete;

  void give() {
    if (handed_) without_stopping([&] { ::tcsetpgrp(0, group_); });
  }
  void take() {
    if (handed_) without_stopping([] { ::tcsetpgrp(0, ::getpgrp()); });
  }

 private:
  pid_t group_;
  bool handed_ = false;
};

// The editor stopped (Ctrl-Z): this process stops too, as a job does, so
// that the user's shell gets the terminal; once going again, so does the
// editor. Where the shell has no job control, SIGTSTP is ignored or
// dropped, and the editor simply goes on.
void stop_along_with(pid_t group, TerminalHandedOn& terminal) {
  terminal.take();
  struct sigaction previous {};
  sigaction(SIGTSTP, nullptr, &previous);
  if (previous.sa_handler != SIG_IGN) {
    raise_by_default(SIGTSTP);
    sigaction(SIGTSTP, &previous, nullptr);
  }
  terminal.give();
  ::kill(-group, SIGCONT);
}

constexpr char text_name[] = "kx.txt";

// Interrupted early by a signal, which is what the caller looks for.
void pause_a_little(long milliseconds) {
  struct timespec pause {0, milliseconds * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
}

// True when the command is one simple command, which `exec` can take.
bool is_simple_command(const std::string& command) {
  if (command.find_first_of(";&|\n(){}`") != std::string::npos) return false;
  std::string first = command.substr(0, command.find_first_of(" \t"));
  for (const char* reserved : {"if", "while", "until", "for", "case", "!", "exec"}) {
    if (first == reserved) return false;
  }
  return true;
}

// The shell text with `exec` before the command itself, past the
// assignments before it (`FOO=1 exec vi` keeps FOO for vi in dash and
// bash alike), so that no shell stays between the editor and the signals:
// dash waiting for a child ends on Ctrl-C whatever the editor does.
std::string with_exec(const std::string& command) {
  if (!is_simple_command(command)) return command;
  std::size_t at = command.find_first_not_of(" \t");
  if (at == std::string::npos) return command;
  for (;;) {
    std::size_t word_end = command.find_first_of(" \t", at);
    std::string word = command.substr(at, word_end == std::string::npos ? std::string::npos : word_end - at);
    std::size_t equals = word.find('=');
    bool assignment = equals != std::string::npos && equals > 0 &&
                      word.find_first_of("'\"\\$") == std::string::npos &&
                      (std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_');
    if (!assignment || word_end == std::string::npos) break;
    at = command.find_first_not_of(" \t", word_end);
    if (at == std::string::npos) return command;
  }
  std::string word = command.substr(at, command.find_first_of(" \t", at) - at);
  // The shell's own commands that exec cannot find as a program.
  for (const char* builtin : {":", ".", "command", "eval", "builtin", "cd", "set", "export", "trap", "wait"}) {
    if (word == builtin) return command;
  }
  return command.substr(0, at) + "exec " + command.substr(at);
}

// Starts the editor in a process group of its own, which has the terminal
// before the editor runs (where this process had it), so that no key the
// user types goes to the wrong group; with default signal dispositions and
// the user's own signal mask. The child's process id, or empty with errno
// set to why it could not start.
std::optional<pid_t> start_editor(const std::vector<char*>& arguments, bool search_path, bool foreground) {
  int report[2];
  if (::pipe(report) != 0) return std::nullopt;
  ::fcntl(report[1], F_SETFD, FD_CLOEXEC);
  sigset_t user_mask;
  sigprocmask(SIG_SETMASK, nullptr, &user_mask);
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);  // no handler of this process runs in the child
  pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::setpgid(0, 0);
    if (foreground) ::tcsetpgrp(0, ::getpgrp());  // SIGTTOU is blocked here
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &by_default, nullptr);
    sigprocmask(SIG_SETMASK, &user_mask, nullptr);
    if (search_path) {
      ::execvp(arguments[0], arguments.data());
    } else {
      ::execv(arguments[0], arguments.data());
    }
    int error = errno;
    (void)!::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  int fork_error = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    errno = fork_error;
    return std::nullopt;
  }
  ::setpgid(child, child);  // whichever of the two comes first
  int error = 0;
  ssize_t got = retry_interrupted([&] { return ::read(report[0], &error, sizeof error); });
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    ::waitpid(child, nullptr, 0);
    errno = error;
    return std::nullopt;
  }
  return child;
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
    if (stays_) return;  // kept or left in place, with all it holds
    empty_folder(folder_.get());
    // Only while the name still leads to the folder this session made.
    struct stat own;
    if (name_leads_to(parent_.get(), name_.c_str(), folder_.get(), own)) {
      ::unlinkat(parent_.get(), name_.c_str(), AT_REMOVEDIR);
    }
  }

  FileFault write(std::string_view text) override {
    Descriptor file(::openat(folder_.get(), text_name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.valid() && write_all(file.get(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {
      return FileFault::none;
    }
    FileFault fault = last_fault();
    return fault == FileFault::none ? FileFault::failed : fault;
  }

  std::optional<std::string> read() override {
    Descriptor file = open_text();
    if (!file.valid()) return std::nullopt;
    return read_all(file.get());
  }

  bool text_is_a_file() override {
    struct stat status;
    return ::fstatat(folder_.get(), text_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(status.st_mode);
  }

  bool holds_more_than_the_text() override {
    std::vector<std::string> names = entry_names(folder_.get());
    return std::any_of(names.begin(), names.end(), [](const std::string& name) { return name != text_name; });
  }

  EditorEnd run_editor(const EditorCommand& editor) override;
  std::optional<std::string> keep(const std::vector<std::string>& folders) override;
  std::optional<std::string> keep_folder(const std::vector<std::string>& folders) override;
  std::string text_path() const override { return file_; }
  void leave_in_place() override { stays_ = true; }
  int ending_signal() const override { return EndingCaught::received(); }

 private:
  // Non-blocking and never through a link, so that a FIFO or a link the
  // editor left cannot hang the read or lead elsewhere.
  Descriptor open_text() {
    Descriptor file(::openat(folder_.get(), text_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return Descriptor();
    return file;
  }
  // Runs the program the first word names (looked up in PATH when asked)
  // with the words as its arguments, and waits for it.
  EditorEnd spawn_and_wait(std::vector<std::string> words, bool search_path);
  EditorEnd wait_for(pid_t child, bool foreground);
  static constexpr int most_waits_for_the_editor = 60;  // of 50 ms: three seconds

  EndingCaught caught_;  // first: caught until the folder is gone
  Descriptor parent_;
  std::string name_;
  Descriptor folder_;
  std::string file_;  // the text's absolute path, for the editor
  PosixTerminalMode& terminal_;
  bool stays_ = false;  // the folder went to the user's folder whole, or is left in place
};

// The command is shell text, as git takes it: quotes, ~, arguments and an
// assignment before the command all work through /bin/sh -c '<command> "$@"'.
// A command without any of the shell's special characters is a program's
// name or path, and is run directly, as git runs it.
EditorEnd PosixEditSession::run_editor(const EditorCommand& editor) {
  const std::string& command = editor.command;
  if (command.find_first_of("|&;<>()$`\\\"' \t\n*?[#~=%") == std::string::npos) {
    return spawn_and_wait({command, file_}, true);
  }
  return spawn_and_wait({"/bin/sh", "-c", with_exec(command) + " \"$@\"", command, file_}, false);
}

EditorEnd PosixEditSession::spawn_and_wait(std::vector<std::string> words, bool search_path) {
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  TerminalHandedBack handed_back(terminal_);
  InterruptsIgnored ignored;
  bool foreground = is_terminal(0) && ::tcgetpgrp(0) == ::getpgrp();
  std::optional<pid_t> child = start_editor(arguments, search_path, foreground);
  if (!child) return {EditorEnd::Way::not_started, 0, 0, file_fault_of(errno)};
  EditorEnd end = wait_for(*child, foreground);
  // The shell's own words for a command it could not find or run, or the
  // status of a command the editor ran last: the status goes with it, for
  // the caller to tell the two apart by the text.
  bool through_shell = !search_path;
  if (through_shell && end.way == EditorEnd::Way::exited && (end.status == 127 || end.status == 126)) {
    return {EditorEnd::Way::not_started, end.status, 0, end.status == 127 ? FileFault::not_found : FileFault::denied};
  }
  return end;
}

// Waits for the editor, a tenth of a second at a time, so that a signal
// that came between the start and the wait is seen too. A signal that would
// end the program goes to the editor's process group as well, and it gets
// a few seconds to end; else it is still running.
EditorEnd PosixEditSession::wait_for(pid_t child, bool foreground) {
  TerminalHandedOn terminal(child, foreground);
  int status = 0;
  for (;;) {
    if (int signal = EndingCaught::received()) {
      ::kill(-child, signal);
      ::kill(-child, SIGCONT);  // a stopped editor takes it too
      bool ended = false;
      for (int waited = 0; waited < most_waits_for_the_editor && !ended; ++waited) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended) pause_a_little(50);
      }
      if (!ended) return {EditorEnd::Way::still_running, 0, child};
      // A shell that ended on the signal leaves the editor it started to
      // end on it too, in the same group: it gets the rest of the while.
      for (int waited = 0; waited < most_waits_for_the_editor && ::kill(-child, 0) == 0; ++waited) {
        pause_a_little(50);
      }
      break;
    }
    pid_t ended = ::waitpid(child, &status, WNOHANG | WUNTRACED);
    if (ended == child && WIFSTOPPED(status)) {
      stop_along_with(child, terminal);
      continue;
    }
    if (ended == child) break;
    if (ended < 0 && !posix_errors.interrupted(errno)) return {EditorEnd::Way::still_running, 0, child};
    pause_a_little(100);
  }
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return {EditorEnd::Way::exited, code};
}

// An empty folder of its own takes the session's in one rename; across file
// systems, a copy of all it holds, and the session's folder goes as usual.
std::optional<std::string> PosixEditSession::keep_folder(const std::vector<std::string>& folders) {
  std::unique_ptr<EndingHeld> held = hold_posix_ending_signals();
  for (const std::string& base : folders) {
    std::string kept = base + "/tamiro-kept-XXXXXX";
    if (::mkdtemp(kept.data()) == nullptr) continue;
    if (::renameat(parent_.get(), name_.c_str(), AT_FDCWD, kept.c_str()) == 0) {
      stays_ = true;
      return kept;
    }
    Descriptor into(::open(kept.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (into.valid() && copy_folder(folder_.get(), into.get())) return kept;
    if (into.valid()) empty_folder(into.get());
    ::rmdir(kept.c_str());
  }
  return std::nullopt;
}

// Copied from the file the editor left, all of it: a text too large to be
// read is kept whole too. A copy that did not finish goes.
std::optional<std::string> PosixEditSession::keep(const std::vector<std::string>& folders) {
  Descriptor text = open_text();
  if (!text.valid()) return std::nullopt;
  std::unique_ptr<EndingHeld> held = hold_posix_ending_signals();
  for (const std::string& base : folders) {
    std::string pattern = base + "/tamiro-kept-XXXXXX.txt";
    int fd = make_unique_file(pattern, 4);
    if (fd < 0) continue;
    Descriptor kept(fd);
    if (copy_contents(text.get(), kept.get())) return pattern;
    ::unlink(pattern.c_str());
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> posix_own_editor() {
  // vi needs a terminal on both ends, and one that is not dumb.
  const char* term = std::getenv("TERM");
  bool terminal = is_terminal(0) && is_terminal(1) && !(term != nullptr && std::string(term) == "dumb");
  if (!terminal) return std::nullopt;
  return "vi";
}

std::vector<std::string> posix_temporary_folders() {
  std::vector<std::string> folders;
  if (const char* folder = variable("TMPDIR")) folders.emplace_back(folder);
  folders.emplace_back("/tmp");
  return folders;
}

namespace {

std::string absolute_path(const std::string& path) {
  return path.starts_with('/') ? path : std::filesystem::current_path().string() + "/" + path;
}

FolderSafety safety_of(const struct stat& status, const std::string& path) {
  bool owned = status.st_uid == ::geteuid() || status.st_uid == 0;
  // A link's own mode means nothing: only its owner can change where it leads.
  bool link = S_ISLNK(status.st_mode);
  return FolderSafety{owned, !link && (status.st_mode & 022) != 0, !link && (status.st_mode & S_ISVTX) != 0, path};
}

bool safe(const FolderSafety& folder) {
  return folder.owned_by_user_or_administrator && (!folder.others_may_write || folder.sticky);
}

// The links on the way as the path names them, each owned by the user or
// root (on macOS /tmp and /var are root's links); the first that is not.
std::optional<FolderSafety> unsafe_link_on(const std::string& path) {
  std::string prefix;
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    prefix = path.substr(0, at);
    struct stat status;
    if (::lstat(prefix.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
      FolderSafety link = safety_of(status, prefix);
      if (!safe(link)) return link;
    }
  }
  return std::nullopt;
}

}  // namespace

// Every folder from the root down to the folder itself, where the links
// lead, so that nobody else can rename one of them away and put another in
// its place.
std::optional<FolderSafety> posix_folder_safety(const std::string& folder) {
  std::string absolute = absolute_path(folder);
  char resolved[PATH_MAX];
  struct stat status;
  if (::realpath(absolute.c_str(), resolved) == nullptr || ::stat(resolved, &status) != 0 ||
      !S_ISDIR(status.st_mode)) {
    return std::nullopt;
  }
  if (std::optional<FolderSafety> link = unsafe_link_on(absolute)) return link;
  std::string real = resolved;
  for (std::size_t at = 1; at <= real.size(); ++at) {
    if (at < real.size() && real[at] != '/') continue;
    std::string prefix = real.substr(0, at);
    if (::stat(prefix.c_str(), &status) != 0) return std::nullopt;
    FolderSafety step = safety_of(status, prefix);
    if (!safe(step)) return step;
  }
  FolderSafety last = safety_of(status, absolute);
  last.path_limit = PATH_MAX;  // what an editor's open takes whole
  return last;
}

// Made with a name of its own (mkdtemp, mode 0700), then held: the folder
// that holds it by one descriptor, itself by another, checked to be what
// was made.
std::unique_ptr<EditSession> open_posix_edit_session(const std::string& parent_path, PosixTerminalMode& terminal,
                                                     FileFault& fault) {
  std::string absolute = absolute_path(parent_path);
  Descriptor parent(::open(absolute.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string pattern = absolute + "/tamiro-XXXXXX";
  if (!parent.valid() || ::mkdtemp(pattern.data()) == nullptr) {
    fault = file_fault_of(errno);
    return nullptr;
  }
  std::string name = pattern.substr(pattern.rfind('/') + 1);
  Descriptor folder(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status;
  if (!folder.valid() || ::fstat(folder.get(), &status) != 0 || status.st_uid != ::geteuid() ||
      (status.st_mode & 077) != 0) {
    fault = FileFault::taken;
    return nullptr;
  }
  return std::make_unique<PosixEditSession>(std::move(parent), name, std::move(folder), pattern, terminal);
}
