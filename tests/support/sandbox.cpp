#include "support/sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#if !defined(TAMIRO_BINARY) || !defined(TAMIRO_NAMED_SIBLING_BINARY) || !defined(TAMIRO_NO_BRIDGE_BINARY) || \
    !defined(TAMIRO_UNSEEN_ATTRIBUTES_BINARY) || !defined(TAMIRO_WINDOWS_EXE) || !defined(TAMIRO_WINE)
#error "TAMIRO_BINARY, TAMIRO_NAMED_SIBLING_BINARY, TAMIRO_NO_BRIDGE_BINARY, TAMIRO_UNSEEN_ATTRIBUTES_BINARY, TAMIRO_WINDOWS_EXE, TAMIRO_WINE: the programs"
#endif

namespace fs = std::filesystem;

namespace {
constexpr uid_t nobody = 65534;
constexpr const char* wine_path = TAMIRO_WINE;

fs::path make_temporary_root() {
  std::string pattern = (fs::temp_directory_path() / "tamiro-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in the string itself, so the pattern is the path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void open_as(int fd, const fs::path& path, int flags) {
  int opened = ::open(path.c_str(), flags, 0644);
  // _exit, unlike exit, leaves the buffers and exit handlers copied from the test runner alone;
  // the test sees status 126.
  if (opened < 0) _exit(126);
  // open may already return the wanted number when that descriptor was free; closing it then would
  // undo the redirection.
  if (opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}

// `input` is a descriptor for standard input, or -1 to read the stdin file.
[[noreturn]] void exec_child(const fs::path& binary, const fs::path& work, const fs::path& io,
                             const RunOptions& options, int input) {
  if (input >= 0) {
    dup2(input, 0);
    close(input);
  } else {
    open_as(0, options.stdin_path.value_or(io / "stdin"), O_RDONLY);
  }
  if (options.output_reader_gone) {
    int ends[2];
    if (pipe(ends) != 0) _exit(126);
    dup2(ends[1], 1);
    close(ends[0]);
    close(ends[1]);
  } else {
    open_as(1, io / "stdout", O_WRONLY | O_CREAT | O_TRUNC);
  }
  open_as(2, io / "stderr", O_WRONLY | O_CREAT | O_TRUNC);
  if (chdir(work.c_str()) != 0) _exit(126);
  for (int fd : options.closed_streams) close(fd);
  // The test runner may have inherited SIGXFSZ ignored; a user's shell leaves it at its default.
  signal(SIGXFSZ, options.size_signal_ignored ? SIG_IGN : SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  // A row that ends the program by a fault compares the folder afterwards.
  rlimit no_core{0, 0};
  if (setrlimit(RLIMIT_CORE, &no_core) != 0) _exit(126);
  if (options.file_size_limit) {
    rlimit limit{*options.file_size_limit, *options.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  if (options.unprivileged && geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(126);
  }
  for (const std::string& entry : options.environment) putenv(const_cast<char*>(entry.c_str()));
  std::vector<char*> argv;
  for (const std::string& word : options.wrapper) argv.push_back(const_cast<char*>(word.c_str()));
  std::string program = binary.string();
  argv.push_back(const_cast<char*>(options.wrapper.empty() ? "tamiro" : program.c_str()));
  for (const std::string& word : options.arguments) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  if (options.wrapper.empty()) {
    execv(binary.c_str(), argv.data());
  } else {
    execvp(argv[0], argv.data());
  }
  _exit(127);
}

// True when a thread of the process, or of a process it started (a tracer's
// child, Wine's), waits in read() on descriptor 0, or in pselect() on it
// alone, as --edit's questions wait for their key (x86_64's numbers).
bool reading_standard_input(pid_t process) {
  // With an error code given, a process that is already gone yields an empty listing instead of an
  // exception.
  std::error_code failed;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(process) + "/task", failed)) {
    std::ifstream syscall(task.path() / "syscall");
    std::string number;
    std::string descriptor;
    syscall >> number >> descriptor;
    // The file starts with the call's number and its first argument, so "0 0x0" is read on
    // descriptor 0. For pselect that argument is one more than the highest descriptor, so 0x1
    // covers descriptor 0 alone. A thread not in a call shows "running" and matches neither.
    if ((number == "0" && descriptor == "0x0") || (number == "270" && descriptor == "0x1")) return true;
    std::ifstream children(task.path() / "children");
    for (pid_t child = 0; children >> child;) {
      if (reading_standard_input(child)) return true;
    }
  }
  return false;
}

// Wine reads its standard input through a descriptor of its own, which
// shows in no thread's read(): a Windows program gets a fixed while to start
// and load, which it needs a fraction of.
void wait_until_reading(pid_t child, bool windows) {
  // At 5 ms a try, Windows runs wait 3 seconds in full, and others at most 10; after that the
  // caller goes on without an error.
  int tries = windows ? 600 : 2000;
  for (int tried = 0; tried < tries && (windows || !reading_standard_input(child)); ++tried) usleep(5000);
}

// Until the program has taken all that was written to its input.
void wait_until_drained(int pipe_end) {
  int unread = 0;
  // FIONREAD on the write end gives the bytes still unread in the pipe; the wait ends after about
  // 10 seconds at the latest.
  for (int tried = 0; tried < 2000 && ioctl(pipe_end, FIONREAD, &unread) == 0 && unread > 0; ++tried) usleep(5000);
}
}  // namespace

Bytes read_file(const fs::path& path) {
  // A file that cannot be opened reads as empty, without an error.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(const fs::path& path) {
  Bytes bytes = read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool running_as_root() { return geteuid() == 0; }

fs::path windows_program() { return TAMIRO_WINDOWS_EXE; }

bool wine_available() {
  return !windows_program().empty() && fs::exists(windows_program()) && *wine_path != '\0' && ::access(wine_path, X_OK) == 0;
}

RunOptions under_wine() {
  RunOptions options;
  options.program = Program::windows;
  options.wrapper = {wine_path};
  options.environment = {"WINEDEBUG=-all", "DISPLAY="};
  return options;
}

fs::path program_folder() { return fs::path(TAMIRO_BINARY).parent_path(); }

bool strace_available() {
  // Tracing a real command also shows that tracing is permitted here, not just that strace is
  // installed; the answer is kept for later calls.
  static const bool available = std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
  return available;
}

std::string strace_unavailable() {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) return "needs package strace";
  return "strace cannot trace here";
}

Sandbox::Sandbox() : root_(make_temporary_root()), work_(root_ / "work"), io_(root_ / "io") {
  fs::create_directory(work_);
  fs::create_directory(io_);
  // An unprivileged run must reach the work folder and the binary.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // Others may list and enter the folder but not write to it, so a run as nobody cannot create
  // files here when root owns it.
  fs::permissions(work_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(io_, fs::perms::all);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // Without the owner's rights on the folder, remove_all could not delete its entries.
  fs::permissions(work_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

void Sandbox::write_target(const Bytes& bytes) {
  write_file(target_path(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Bytes Sandbox::target() const { return read_file(target_path()); }

std::vector<std::string> Sandbox::entries() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(work_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

RunResult Sandbox::run(std::string_view input, const RunOptions& options) {
  write_file(io_ / "stdin", input);
  for (const char* name : {"stdout", "stderr"}) {
    // Emptied before the fork, so a child that fails before opening them, or writes to a pipe
    // instead, does not return the previous run's output.
    write_file(io_ / name, "");
    fs::permissions(io_ / name, fs::perms::all);
  }
  fs::path binary = binary_for(options);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) exec_child(binary, work_, io_, options, -1);
  return collect(child);
}

RunResult Sandbox::run_after(const std::function<void()>& meanwhile, std::string_view input,
                             const RunOptions& options) {
  return run_in_steps({{meanwhile, std::string(input)}}, options);
}

RunResult Sandbox::run_in_steps(const std::vector<Step>& steps, const RunOptions& options) {
  for (const char* name : {"stdout", "stderr"}) {
    write_file(io_ / name, "");
    fs::permissions(io_ / name, fs::perms::all);
  }
  fs::path binary = binary_for(options);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The child's own copy of the write end would keep the pipe open, and the program would never
    // see the end of its input.
    close(pipe_ends[1]);
    exec_child(binary, work_, io_, options, pipe_ends[0]);
  }
  // Leaves the child's side as the only reader, so writing fails once that is gone instead of
  // filling the pipe.
  close(pipe_ends[0]);
  // A program that ended early must fail the test, not end the test runner.
  signal(SIGPIPE, SIG_IGN);
  for (const Step& step : steps) {
    // The order matters: once the earlier input is taken, a read that waits is a read for new
    // input.
    wait_until_drained(pipe_ends[1]);
    wait_until_reading(child, options.program == Program::windows);
    if (step.act) step.act();
    std::string_view rest = step.input;
    while (!rest.empty()) {
      // A pipe may take only part of the text, so the rest is offered again; a failed write ends
      // this step's input.
      ssize_t written = write(pipe_ends[1], rest.data(), rest.size());
      if (written <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  // Gives the program its end of input; it must come before collect, or a program reading to the
  // end would keep both sides waiting.
  close(pipe_ends[1]);
  return collect(child);
}

fs::path Sandbox::binary_for(const RunOptions& options) {
  fs::path binary = options.program == Program::usual               ? fs::path(TAMIRO_BINARY)
                    : options.program == Program::named_sibling_only ? fs::path(TAMIRO_NAMED_SIBLING_BINARY)
                    : options.program == Program::no_bridge          ? fs::path(TAMIRO_NO_BRIDGE_BINARY)
                    : options.program == Program::sample_maker       ? fs::path(TAMIRO_SAMPLE_MAKER)
                    : options.program == Program::unseen_attributes  ? fs::path(TAMIRO_UNSEEN_ATTRIBUTES_BINARY)
                                                                      : windows_program();
  if (options.unprivileged && running_as_root()) {
    // The build folder may not be open to nobody; a copy beside the work folder is.
    fs::path copy = root_ / binary.filename();
    fs::copy_file(binary, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    return copy;
  }
  return binary;
}

RunResult Sandbox::collect(pid_t child) {
  int wait_status = 0;
  while (waitpid(child, &wait_status, 0) < 0) {
  }
  RunResult result;
  result.out = read_text(io_ / "stdout");
  result.err = read_text(io_ / "stderr");
  // Only one of the two applies: a signal leaves status at -1, an exit leaves signal at 0. Status
  // 126 or 127 can come from exec_child itself.
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  return result;
}
