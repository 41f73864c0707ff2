// make-sample: writes a synthetic kx.exe to try the editor on.
// Usage: make-sample [--] PATH
// It only ever makes a new file: a name that is taken (a file, a folder or a
// link, dangling or not) is refused, so that it cannot replace a real kx.exe.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "fixtures/target_builder.h"

namespace {

constexpr char usage[] =
    "usage: make-sample [--] PATH\n"
    "Writes a synthetic kx.exe to PATH, a name that must not exist yet;\n"
    "an existing file or link is never replaced. Status 0 when written, else 1.\n";

int refuse_usage(const char* what, const char* argument) {
  std::fprintf(stderr, "make-sample: %s%s\n%s", what, argument, usage);
  return 1;
}

// Why an exclusive create failed, in words that say nothing was replaced.
int refuse_path(const char* path, int error) {
  std::error_code ignored;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored))) {
    std::fprintf(stderr, "make-sample: %s is a symbolic link; nothing is written\n", path);
  } else if (error == EEXIST) {
    std::fprintf(stderr, "make-sample: %s exists already; nothing is written\n", path);
  } else {
    std::fprintf(stderr, "make-sample: %s: %s; nothing is written\n", path, std::strerror(error));
  }
  return 1;
}

// Writes the bytes to a file made for them; removes that file again when the
// write fails, since no one else's file is ever opened.
int write_new_file(const char* path, const std::vector<std::uint8_t>& bytes) {
  errno = 0;
  // "x": the name must be free (O_CREAT | O_EXCL, CREATE_NEW on Windows),
  // which also refuses a symbolic link, even one that leads nowhere.
  std::FILE* file = std::fopen(path, "wbx");
  if (file == nullptr) return refuse_path(path, errno);
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int error = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    std::remove(path);
    std::fprintf(stderr, "make-sample: %s: %s; nothing is written\n", path, std::strerror(error));
    return 1;
  }
  std::printf("wrote %s (%zu bytes)\n", path, bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  bool options_ended = false;
  for (int at = 1; at < argc; ++at) {
    std::string_view argument = argv[at];
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && (argument == "--help" || argument == "-h")) {
      std::fputs(usage, stdout);
      return 0;
    } else if (!options_ended && argument.starts_with('-') && argument != "-") {
      // A name like an option is never a file's: it is a mistake.
      return refuse_usage("unknown option ", argv[at]);
    } else if (path != nullptr) {
      return refuse_usage("one path only, not also ", argv[at]);
    } else {
      path = argv[at];
    }
  }
  if (path == nullptr) return refuse_usage("the path of the new file is missing", "");
  return write_new_file(path, build_target(sample_spec()).bytes);
}
