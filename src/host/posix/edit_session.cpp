// The user's editor on a POSIX host, run as git runs one: a command with
// the shell's special characters through /bin/sh, so that EDITOR="code
// --wait" works; the child with default signal dispositions and the user's
// signal mask, in a process group of its own that has the terminal while it
// runs, so that a signal sent on reaches it through any shell; SIGINT and
// SIGQUIT sent to this process meanwhile passed on to it, as the editor's
// own keys; job control as a shell expects; and the terminal in the user's
// own mode for as long as the editor runs.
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
#include <string>
#include <vector>

#include "edit_rules/folder_walk.h"
#include "edit_rules/shell_command.h"
#include "host/posix/descriptor.h"
#include "host/posix/ending_caught.h"
#include "host/posix/ending_held.h"
#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"
#include "host/posix/folder_copy.h"
#include "host/posix/io.h"
#include "host/posix/program_question.h"
#include "host/posix/stamp.h"
#include "host/posix/streams.h"
#include "target/temporary_names.h"
#include "host/posix/no_linux.h"

extern char** environ;

namespace {

// A variable that is set and not empty.
const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// SIGINT and SIGQUIT sent to this process while it lives are recorded, for
// the wait to pass on to the editor's group: at a terminal they are the
// editor's keys, and a `kill -INT` meant the editor too. Then put back.
volatile sig_atomic_t interrupt_to_pass_on = 0;

void record_interrupt(int signal) { interrupt_to_pass_on = signal; }

class InterruptsPassedOn {
 public:
  InterruptsPassedOn() {
    interrupt_to_pass_on = 0;
    struct sigaction recording {};
    recording.sa_handler = record_interrupt;
    sigemptyset(&recording.sa_mask);
    sigaction(SIGINT, &recording, &interrupt_);
    sigaction(SIGQUIT, &recording, &quit_);
  }
  ~InterruptsPassedOn() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  InterruptsPassedOn(const InterruptsPassedOn&) = delete;
  InterruptsPassedOn& operator=(const InterruptsPassedOn&) = delete;

  // The interrupt that came since the last look, or 0.
  static int taken() {
    int signal = interrupt_to_pass_on;
    interrupt_to_pass_on = 0;
    return signal;
  }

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

// The terminal the editor works on: the first standard stream that is one,
// else the controlling terminal. This process is in the foreground when the
// terminal's process group is its own; only then does it hand the terminal
// on, and it takes it back only from the editor's group, so that in the
// background it neither takes nor gives.
class EditorTerminal {
 public:
  EditorTerminal() : fd_(terminal_stream()) {
    if (fd_ < 0) {
      opened_ = Descriptor(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
      fd_ = opened_.valid() ? opened_.get() : -1;
    }
    saved_ = fd_ >= 0 && ::tcgetattr(fd_, &before_) == 0;
  }
  EditorTerminal(const EditorTerminal&) = delete;
  EditorTerminal& operator=(const EditorTerminal&) = delete;

  int fd() const { return fd_; }
  bool in_the_foreground() const { return fd_ >= 0 && ::tcgetpgrp(fd_) == ::getpgrp(); }
  void hand_to(pid_t group) {
    if (in_the_foreground()) without_stopping([&] { ::tcsetpgrp(fd_, group); });
  }
  void take_back_from(pid_t group) {
    if (fd_ >= 0 && ::tcgetpgrp(fd_) == group) without_stopping([&] { ::tcsetpgrp(fd_, ::getpgrp()); });
  }
  // True when the terminal there was has hung up (its window closed).
  bool hung_up() const { return fd_ >= 0 && ::tcgetpgrp(fd_) < 0; }
  // The settings as they were before the editor, which may have left any
  // (or none it could read, with no terminal on its input); in the
  // foreground only.
  void restore_settings() {
    if (saved_ && in_the_foreground()) ::tcsetattr(fd_, TCSANOW, &before_);
  }

 private:
  static int terminal_stream() {
    for (int fd : {0, 1, 2}) {
      if (is_terminal(fd)) return fd;
    }
    return -1;
  }

  Descriptor opened_;
  int fd_ = -1;
  termios before_{};
  bool saved_ = false;
};

// The editor's group has the terminal while it lives, where this process
// had it; and gives it back where the editor's group still has it.
class TerminalHandedOn {
 public:
  TerminalHandedOn(EditorTerminal& terminal, pid_t group) : terminal_(terminal), group_(group) {
    terminal_.hand_to(group_);
  }
  ~TerminalHandedOn() {
    terminal_.take_back_from(group_);
    terminal_.restore_settings();
  }
  TerminalHandedOn(const TerminalHandedOn&) = delete;
  TerminalHandedOn& operator=(const TerminalHandedOn&) = delete;

 private:
  EditorTerminal& terminal_;
  pid_t group_;
};

// This process's own group stopped, as a job stops: a `bash -c` that runs
// tamiro stops with it, and the user's shell gets the terminal. Back here
// once continued.
void stop_own_group() {
  struct sigaction by_default {}, previous {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(SIGTSTP, &by_default, &previous);
  sigset_t only, mask;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, &mask);
  ::kill(0, SIGTSTP);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGTSTP, &previous, nullptr);
}

// The editor stopped (Ctrl-Z): the terminal back from it, and the job
// stops. Continued in the foreground, the editor gets the terminal and goes
// on; continued in the background, where it would only stop at the
// terminal again, the job stops again, unless an ending signal came, which
// the wait then passes on. Where the shell has no job control (SIGTSTP
// ignored), the editor simply goes on.
void stop_along_with(pid_t group, EditorTerminal& terminal) {
  struct sigaction current {};
  sigaction(SIGTSTP, nullptr, &current);
  if (current.sa_handler == SIG_IGN) {
    ::kill(-group, SIGCONT);
    return;
  }
  terminal.take_back_from(group);
  do {
    stop_own_group();
  } while (terminal.fd() >= 0 && !terminal.in_the_foreground() && EndingCaught::received() == 0);
  terminal.hand_to(group);
  ::kill(-group, SIGCONT);
}

constexpr char text_name[] = "kx.txt";

// The program's path (a path as it is, a name looked up in PATH as the
// shell does) where this process may run it; else empty, errno saying why.
std::optional<std::string> program_path(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    if (::access(program.c_str(), X_OK) == 0) return program;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  int first_error = ENOENT;
  for (std::size_t at = 0; at <= folders.size();) {
    std::size_t end = std::min(folders.find(':', at), folders.size());
    std::string folder = end == at ? "." : folders.substr(at, end - at);
    std::string candidate = folder + "/" + program;
    struct stat status;
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      first_error = EACCES;
    }
    at = end + 1;
  }
  errno = first_error;
  return std::nullopt;
}

// Interrupted early by a signal, which is what the caller looks for.
void pause_a_little(long milliseconds) {
  struct timespec pause {0, milliseconds * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
}

// Of 50 ms: three seconds for the editor to end on an ending signal, and one
// for an editor whose terminal hung up to end by itself first.
constexpr int most_waits_for_the_editor = 60;
constexpr int waits_after_a_hangup = 20;

// True once the editor ended on its own, within `waits` (its status in
// `status`); a stop at a terminal that this process has gets it continued
// there, and one in the background ends the wait: it cannot end before it
// has the terminal again.
bool ended_within(pid_t child, int waits, EditorTerminal& terminal, int& status, bool& stopped) {
  for (int waited = 0; waited < waits; ++waited) {
    if (::waitpid(child, &status, WNOHANG | WUNTRACED) == child) {
      if (!WIFSTOPPED(status)) return true;
      if (!terminal.in_the_foreground()) {
        stopped = true;
        return false;
      }
      terminal.hand_to(child);
      ::kill(-child, SIGCONT);
    }
    pause_a_little(50);
  }
  return false;
}

// The ending signal passed on to the editor's group, then SIGCONT, for a
// stopped editor to take it too; false when the editor is still running a
// few seconds later. An editor whose terminal hung up sees it there and
// saves what it can: it gets a while for that first, since a SIGHUP that
// comes meanwhile cuts it short (emacs dies at once on one while it saves).
bool ended_on(pid_t child, int signal, EditorTerminal& terminal, int& status) {
  bool stopped = false;
  bool ended = signal == SIGHUP && terminal.hung_up() &&
               ended_within(child, waits_after_a_hangup, terminal, status, stopped);
  if (!ended) {
    ::kill(-child, signal);
    ::kill(-child, SIGCONT);
    ended = !stopped && ended_within(child, most_waits_for_the_editor, terminal, status, stopped);
  }
  if (!ended) return false;
  // A shell that ended on the signal leaves the editor it started to end on
  // it too, in the same group: it gets the rest of the while.
  for (int waited = 0; waited < most_waits_for_the_editor && ::kill(-child, 0) == 0; ++waited) {
    pause_a_little(50);
  }
  return true;
}

// Starts the editor in a process group of its own, which has the terminal
// before the editor runs (where this process had it), so that no key the
// user types goes to the wrong group; with default signal dispositions and
// the user's own signal mask. The child's process id, or empty with errno
// set to why it could not start.
std::optional<pid_t> start_editor(const std::string& program, const std::vector<char*>& arguments, int terminal) {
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
    if (terminal >= 0) ::tcsetpgrp(terminal, ::getpgrp());  // SIGTTOU is blocked here
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &by_default, nullptr);
    sigprocmask(SIG_SETMASK, &user_mask, nullptr);
    ::execv(program.c_str(), arguments.data());
    if (errno == ENOEXEC) {
      // A script without a #! line is the shell's to run, as execvp runs
      // it with glibc and the BSDs (musl's does not).
      std::vector<char*> through_sh{const_cast<char*>("/bin/sh"), const_cast<char*>(program.c_str())};
      through_sh.insert(through_sh.end(), arguments.begin() + 1, arguments.end());
      ::execv("/bin/sh", through_sh.data());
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

// A name of its own in `folder`, which others may write in (/tmp): random
// letters after `front`, made by `make` exclusively, never through a link.
template <typename Make>
std::string own_name_in(int folder, std::string_view front, std::string_view back, Make make) {
  return try_lettered_names<char>(front, back, random_for_a_name, [&](const std::string& name) {
    return make(folder, name.c_str()) ? NameTry::done : posix_errors.name_try_of(errno);
  });
}

bool made_folder(int folder, const char* name) { return ::mkdirat(folder, name, 0700) == 0; }

// The private folder, held by its descriptor from its creation to its
// removal, and everything in it reached through that descriptor. Only the
// editor gets a path, an absolute one.
class PosixEditSession final : public EditSession {
 public:
  PosixEditSession(Descriptor parent, std::string name, Descriptor folder, std::string path,
                   PosixTerminalMode& terminal, PosixTemporaryFiles& temporaries,
                   PosixTemporaryFiles::Slot slot)
      : parent_(std::move(parent)), name_(std::move(name)), folder_(std::move(folder)),
        file_(path + "/" + text_name), terminal_(terminal), temporaries_(temporaries), slot_(slot) {}
  // Only while the name still leads to the folder this session made.
  ~PosixEditSession() override {
    if (stays_) return;  // kept or left in place, with all it holds
    std::unique_ptr<EndingHeld> held = hold_posix_ending_signals();
    empty_folder(folder_.get());
    temporaries_.remove(slot_);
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

  std::vector<std::string> names() override { return entry_names(folder_.get()); }
  std::optional<std::string> ask_program(const std::vector<std::string>& words) override {
    return answer_of(words, 3000);
  }

  EditorEnd run_users_editor(const EditorCommand& editor, const std::function<void()>& started) override;
  std::optional<std::string> keep(const std::vector<std::string>& folders) override;
  std::optional<std::string> keep_folder(const std::vector<std::string>& folders) override;
  std::string text_path() const override { return file_; }
  void leave_in_place() override { stay(); }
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
  // Runs the program (a path) with the words as its arguments, and waits
  // for it.
  EditorEnd spawn_and_wait(const std::string& program, std::vector<std::string> words, bool through_shell,
                           const std::function<void()>& started);
  EditorEnd wait_for(pid_t child, EditorTerminal& terminal);
  // The folder is the user's now, with all it holds.
  void stay() {
    stays_ = true;
    temporaries_.keep(slot_);
  }

  EndingCaught caught_;  // first: caught until the folder is gone
  Descriptor parent_;
  std::string name_;
  Descriptor folder_;
  std::string file_;  // the text's absolute path, for the editor
  PosixTerminalMode& terminal_;
  PosixTemporaryFiles& temporaries_;
  PosixTemporaryFiles::Slot slot_;  // the private folder's
  bool stays_ = false;  // the folder went to the user's folder whole, or is left in place
};

// The command is shell text, as git takes it: quotes, ~, arguments and an
// assignment before the command all work through /bin/sh -c '<command> "$@"'.
// A command without any of the shell's special characters is a program's
// name or path, and is run directly, as git runs it.
EditorEnd PosixEditSession::run_users_editor(const EditorCommand& editor, const std::function<void()>& started) {
  const std::string& command = editor.command;
  // A program the shell would not find is said so before anything starts.
  bool direct = !needs_a_shell(command);
  std::string name = direct ? command : program_exec_runs(command);
  std::optional<std::string> program = name.empty() ? std::optional<std::string>("/bin/sh") : program_path(name);
  if (!program) return {EditorEnd::Way::not_started, 0, 0, file_fault_of(errno)};
  if (direct) return spawn_and_wait(*program, {command, file_}, false, started);
  return spawn_and_wait("/bin/sh", {"/bin/sh", "-c", with_exec(command) + " \"$@\"", command, file_}, true, started);
}

EditorEnd PosixEditSession::spawn_and_wait(const std::string& program, std::vector<std::string> words,
                                           bool through_shell, const std::function<void()>& started) {
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  TerminalHandedBack handed_back(terminal_);
  InterruptsPassedOn passed_on;
  EditorTerminal terminal;
  std::optional<pid_t> child =
      start_editor(program, arguments, terminal.in_the_foreground() ? terminal.fd() : -1);
  if (!child) return {EditorEnd::Way::not_started, 0, 0, file_fault_of(errno)};
  started();
  EditorEnd end = wait_for(*child, terminal);
  // The shell's own words for a command it could not find or run, or the
  // status of a command the editor ran last: the status goes with it, for
  // the caller to tell the two apart by the text.
  if (through_shell && end.way == EditorEnd::Way::exited && (end.status == 127 || end.status == 126)) {
    return {EditorEnd::Way::not_started, end.status, 0, end.status == 127 ? FileFault::not_found : FileFault::denied};
  }
  return end;
}

// Waits for the editor, a tenth of a second at a time, so that a signal
// that came between the start and the wait is seen too. A signal that would
// end the program goes to the editor's process group as well, and it gets
// a few seconds to end; else it is still running.
EditorEnd PosixEditSession::wait_for(pid_t child, EditorTerminal& terminal) {
  TerminalHandedOn handed_on(terminal, child);
  int status = 0;
  for (;;) {
    if (int interrupt = InterruptsPassedOn::taken()) {
      ::kill(-child, interrupt);
      ::kill(-child, SIGCONT);
    }
    if (int signal = EndingCaught::received()) {
      if (!ended_on(child, signal, terminal, status)) return {EditorEnd::Way::still_running, 0, child};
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
    Descriptor at(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string name = at.valid() ? own_name_in(at.get(), "tamiro-kept-", "", made_folder) : std::string();
    if (name.empty()) continue;
    Descriptor into(::openat(at.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!into.valid()) {
      ::unlinkat(at.get(), name.c_str(), AT_REMOVEDIR);  // the empty folder just made, unopened
      continue;
    }
    PosixTemporaryFiles::Slot kept =
        temporaries_.add(at.get(), name, TemporaryKind::folder, OnEnding::removed, identity_of_open(into.get()));
    if (::renameat(parent_.get(), name_.c_str(), at.get(), name.c_str()) == 0) {
      temporaries_.hand_on(kept);  // the session's own folder has the name
      stay();
      return base + "/" + name;
    }
    if (copy_folder(folder_.get(), into.get())) {
      temporaries_.keep(kept);
      return base + "/" + name;
    }
    empty_folder(into.get());
    temporaries_.remove(kept);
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
    Descriptor at(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Descriptor kept;
    auto made_file = [&](int folder, const char* name) {
      kept = Descriptor(::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
      return kept.valid();
    };
    std::string name = at.valid() ? own_name_in(at.get(), "tamiro-kept-", ".txt", made_file) : std::string();
    if (name.empty()) continue;
    PosixTemporaryFiles::Slot slot =
        temporaries_.add(at.get(), name, TemporaryKind::file, OnEnding::removed, identity_of_open(kept.get()));
    if (copy_contents(text.get(), kept.get())) {
      temporaries_.keep(slot);  // the user's now, and said so
      return base + "/" + name;
    }
    temporaries_.remove(slot);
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


// lstat and readlink, for the folder-safety rule.
class PosixPathLooks final : public PathLooks {
 public:
  std::optional<PathEntry> look(const std::string& path) const override {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    PathEntry entry;
    entry.kind = S_ISLNK(status.st_mode)   ? PathEntry::Kind::link
                 : S_ISDIR(status.st_mode) ? PathEntry::Kind::folder
                                           : PathEntry::Kind::other;
    // On macOS /tmp and /var are root's links.
    entry.owned_by_user_or_administrator = status.st_uid == ::geteuid() || status.st_uid == 0;
    entry.others_may_write = (status.st_mode & 022) != 0;
    entry.sticky = (status.st_mode & S_ISVTX) != 0;
    return entry;
  }
  std::optional<std::string> link_target(const std::string& path) const override {
    std::string target(PATH_MAX, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target;
  }
};

}  // namespace

// getcwd rather than std::filesystem::current_path, which would link the C++
// library's file system, stream and locale parts and their start-up work
// into every run. Where the current folder cannot be named, the path stays
// as given: it still names the file from here.
std::string posix_absolute_path(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  std::string current(PATH_MAX, '\0');
  if (::getcwd(current.data(), current.size()) == nullptr) return std::string(path);
  current.resize(current.find('\0'));
  if (path.empty() || path == ".") return current;
  return current + (current.ends_with('/') ? "" : "/") + std::string(path);
}

std::optional<FolderSafety> posix_folder_safety(const std::string& folder) {
  std::optional<FolderSafety> safety = walk_to_folder(posix_absolute_path(folder), PosixPathLooks());
  if (safety) safety->path_limit = PATH_MAX;  // what an editor's open takes whole
  return safety;
}

// Made with a name of its own (mode 0700), then held: the folder that holds
// it by one descriptor, itself by another, checked to be what was made.
std::unique_ptr<EditSession> open_posix_edit_session(const std::string& parent_path, PosixTerminalMode& terminal,
                                                     PosixTemporaryFiles& temporaries, FileFault& fault) {
  // Until the session catches them: a signal between the folder's making and
  // the session would leave it behind.
  std::unique_ptr<EndingHeld> held = hold_posix_ending_signals();
  std::string absolute = posix_absolute_path(parent_path);
  Descriptor parent(::open(absolute.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string name = parent.valid() ? own_name_in(parent.get(), "tamiro-", "", made_folder) : std::string();
  if (name.empty()) {
    fault = file_fault_of(errno);
    return nullptr;
  }
  Descriptor folder(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status;
  if (!folder.valid() || ::fstat(folder.get(), &status) != 0 || status.st_uid != ::geteuid() ||
      (status.st_mode & 077) != 0) {
    fault = FileFault::taken;
    return nullptr;
  }
  PosixTemporaryFiles::Slot slot = temporaries.add(parent.get(), name, TemporaryKind::folder,
                                                   OnEnding::left_to_its_owner, identity_of_open(folder.get()));
  return std::make_unique<PosixEditSession>(std::move(parent), name, std::move(folder), absolute + "/" + name,
                                            terminal, temporaries, slot);
}
