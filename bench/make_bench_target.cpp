// Writes the whole-process benchmark's target: 60000 bytes, 100 slots, 20
// definitions, so the session lists 20 lines and inserts among them.
// Usage: make-bench-target PATH
#include <cstdio>
#include <string>

#include "fixtures/sjis.h"
#include "fixtures/target_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
    return 2;
  }
  TargetSpec spec;
  spec.capacity = 100;
  spec.nickname = "BENCH";
  for (int n = 0; n < 20; ++n) {
    spec.definitions.push_back({to_sjis("会議") + std::to_string(n), "CONF" + std::to_string(n) + ".TXT"});
  }
  spec.total_size = 60000;
  BuiltTarget target = build_target(spec);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  bool ok = std::fwrite(target.bytes.data(), 1, target.bytes.size(), file) == target.bytes.size();
  return std::fclose(file) == 0 && ok ? 0 : 1;
}
