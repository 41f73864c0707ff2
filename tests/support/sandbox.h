// Runs the built tamiro the way a user does: in a folder of its own holding
// kx.exe, with standard input read from a file and both output streams
// captured apart.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/target_builder.h"

using Bytes = std::vector<std::uint8_t>;

// Which build of the program runs.
enum class Program {
  usual,
  named_sibling_only,  // saves through a named sibling, as on hosts without unnamed files
  no_bridge,           // has no converter to a terminal of another character set
  unseen_attributes,   // as a host without attribute calls builds it, where the test build's differs
  windows,             // tamiro.exe, run under Wine
  sample_maker,        // make-sample, the tool that writes a synthetic kx.exe
};

struct RunOptions {
  Program program = Program::usual;
  bool unprivileged = false;                    // run as nobody when the tests run as root
  std::optional<rlim_t> file_size_limit;        // RLIMIT_FSIZE for the child
  std::optional<mode_t> umask;                  // the child's, else the test's own
  bool size_signal_ignored = false;             // SIGXFSZ ignored, else at its default action as a shell leaves it
  std::vector<std::string> wrapper;             // a command that runs the program (strace ...)
  std::vector<int> closed_streams;              // standard descriptors the program starts without
  bool output_reader_gone = false;              // standard output is a pipe whose reader has closed it
  std::optional<std::filesystem::path> stdin_path;  // standard input from here, not from the given bytes
  std::vector<std::string> arguments;           // after the program's name
  std::vector<std::string> environment;         // NAME=value entries added to the test's own
};

inline RunOptions as_nobody() {
  RunOptions options;
  options.unprivileged = true;
  return options;
}

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;    // exit status, or -1 when a signal ended the run
  int signal = 0;
};

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The folder the program runs in.
  const std::filesystem::path& work() const { return work_; }
  std::filesystem::path target_path() const { return work_ / "kx.exe"; }

  void write_target(const Bytes& bytes);
  // Builds the target, writes it, and returns its bytes.
  Bytes write_target(const TargetSpec& spec) {
    Bytes bytes = build_target(spec).bytes;
    write_target(bytes);
    return bytes;
  }
  Bytes target() const;
  // The names in the work folder, sorted.
  std::vector<std::string> entries() const;

  RunResult run(std::string_view input, const RunOptions& options = {});
  // Starts the program on an empty pipe, waits until it has loaded kx.exe and
  // waits for input, calls `meanwhile`, and only then gives it `input`.
  RunResult run_after(const std::function<void()>& meanwhile, std::string_view input,
                      const RunOptions& options = {});
  // As run_after, step by step: before each step's input, the program has
  // read all that came before and waits for more, and the step's act runs.
  struct Step {
    std::function<void()> act;
    std::string input;
  };
  RunResult run_in_steps(const std::vector<Step>& steps, const RunOptions& options = {});

 private:
  std::filesystem::path binary_for(const RunOptions& options);
  RunResult collect(pid_t child);

  std::filesystem::path root_;
  std::filesystem::path work_;
  std::filesystem::path io_;
};

Bytes read_file(const std::filesystem::path& path);
// The same bytes as a string, for texts: the docs, a dump.
std::string read_text(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);
bool running_as_root();
// The Windows build to run under Wine, or empty when none was given.
std::filesystem::path windows_program();
// True when the Windows build and Wine are both there.
bool wine_available();
// Options that run the Windows build under Wine, quietly and without a display.
RunOptions under_wine();

// The folder that holds the built program.
std::filesystem::path program_folder();
// True where strace can trace and inject faults.
bool strace_available();
// Why strace cannot trace: "needs package strace" where it is missing.
std::string strace_unavailable();
