// make-sample: writes a synthetic kx.exe to try the editor on.
// Usage: make-sample [path]   (default: kx.exe in the current folder)
#include <cstdio>

#include "fixtures/target_builder.h"

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "kx.exe";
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
