// make-sample: writes a synthetic kx.exe to try the editor on.
// Usage: make-sample [--] [PATH]   (default: kx.exe in the current folder)
#include <cstdio>
#include <string_view>

#include "fixtures/target_builder.h"

namespace {
constexpr char usage[] = "usage: make-sample [--] [PATH]\n"
                         "Writes a synthetic kx.exe to PATH (default: kx.exe in the current folder).\n";
}  // namespace

int main(int argc, char** argv) {
  const char* path = "kx.exe";
  bool options_ended = false;
  int paths = 0;
  for (int at = 1; at < argc; ++at) {
    std::string_view argument = argv[at];
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && (argument == "--help" || argument == "-h")) {
      std::fputs(usage, stdout);
      return 0;
    } else if (!options_ended && argument.starts_with('-') && argument != "-") {
      // A name like an option is never a file's: it is a mistake.
      std::fprintf(stderr, "make-sample: unknown option %s\n%s", argv[at], usage);
      return 2;
    } else if (++paths > 1) {
      std::fprintf(stderr, "make-sample: one path at most\n%s", usage);
      return 2;
    } else {
      path = argv[at];
    }
  }
  BuiltTarget target = build_target(sample_spec());
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::perror(path);
    return 1;
  }
  bool written = std::fwrite(target.bytes.data(), 1, target.bytes.size(), file) == target.bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(path);
    return 1;
  }
  std::printf("wrote %s (%zu bytes)\n", path, target.bytes.size());
  return 0;
}
