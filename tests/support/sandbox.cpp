#include "support/sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#ifndef TAMIRO_BINARY
#error "TAMIRO_BINARY names the program under test"
#endif

namespace fs = std::filesystem;

namespace {
constexpr uid_t nobody = 65534;

fs::path make_temporary_root() {
  std::string pattern = (fs::temp_directory_path() / "tamiro-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void open_as(int fd, const fs::path& path, int flags) {
  int opened = ::open(path.c_str(), flags, 0644);
  if (opened < 0) _exit(126);
  if (opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}

[[noreturn]] void exec_child(const fs::path& binary, const fs::path& work, const fs::path& io,
                             const RunOptions& options) {
  open_as(0, options.stdin_path.value_or(io / "stdin"), O_RDONLY);
  open_as(1, io / "stdout", O_WRONLY | O_CREAT | O_TRUNC);
  open_as(2, io / "stderr", O_WRONLY | O_CREAT | O_TRUNC);
  if (chdir(work.c_str()) != 0) _exit(126);
  for (int fd : options.closed_streams) close(fd);
  if (options.file_size_limit) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{*options.file_size_limit, *options.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  if (options.unprivileged && geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(126);
  }
  std::vector<char*> argv;
  for (const std::string& word : options.wrapper) argv.push_back(const_cast<char*>(word.c_str()));
  std::string program = binary.string();
  argv.push_back(const_cast<char*>(options.wrapper.empty() ? "tamiro" : program.c_str()));
  argv.push_back(nullptr);
  if (options.wrapper.empty()) {
    execv(binary.c_str(), argv.data());
  } else {
    execvp(argv[0], argv.data());
  }
  _exit(127);
}

std::string read_text(const fs::path& path) {
  Bytes bytes = read_file(path);
  return std::string(bytes.begin(), bytes.end());
}
}  // namespace

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

bool running_as_root() { return geteuid() == 0; }

Sandbox::Sandbox() : root_(make_temporary_root()), work_(root_ / "work"), io_(root_ / "io") {
  fs::create_directory(work_);
  fs::create_directory(io_);
  // An unprivileged run must reach the work folder and the binary.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(work_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(io_, fs::perms::all);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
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
    write_file(io_ / name, "");
    fs::permissions(io_ / name, fs::perms::all);
  }
  fs::path binary = TAMIRO_BINARY;
  if (options.unprivileged && running_as_root()) {
    // The build folder may not be open to nobody; a copy beside the work folder is.
    binary = root_ / "tamiro";
    fs::copy_file(TAMIRO_BINARY, binary, fs::copy_options::overwrite_existing);
    fs::permissions(binary, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) exec_child(binary, work_, io_, options);
  int wait_status = 0;
  while (waitpid(child, &wait_status, 0) < 0) {
  }
  RunResult result;
  result.out = read_text(io_ / "stdout");
  result.err = read_text(io_ / "stderr");
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  return result;
}
