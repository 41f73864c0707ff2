// Runs the built tamiro the way a user does: in a folder of its own holding
// kx.exe, with standard input read from a file and both output streams
// captured apart.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/target_builder.h"

using Bytes = std::vector<std::uint8_t>;

struct RunOptions {
  bool unprivileged = false;                    // run as nobody when the tests run as root
  std::optional<rlim_t> file_size_limit;        // RLIMIT_FSIZE for the child, SIGXFSZ ignored
  std::vector<std::string> wrapper;             // a command that runs the program (strace ...)
  std::vector<int> closed_streams;              // standard descriptors the program starts without
  std::optional<std::filesystem::path> stdin_path;  // standard input from here, not from the given bytes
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

 private:
  std::filesystem::path root_;
  std::filesystem::path work_;
  std::filesystem::path io_;
};

Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);
Bytes to_bytes(std::string_view text);
bool running_as_root();
