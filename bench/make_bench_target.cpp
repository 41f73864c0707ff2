// Writes a benchmark's target: 60000 bytes, the block at 4096 with the
// nickname ABC, 40 slots and 20 definitions, the sample session's target.
// Given a count, that many definitions in as many slots (at least 40); 1266
// is the most the 60000 bytes hold.
// Usage: make-bench-target PATH [DEFINITIONS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixtures/sjis.h"
#include "fixtures/target_builder.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s PATH [DEFINITIONS]\n", argv[0]);
    return 2;
  }
  int definitions = argc == 3 ? std::atoi(argv[2]) : 20;
  if (definitions < 0 || definitions > 1266) {
    std::fprintf(stderr, "%s: from 0 to 1266 definitions\n", argv[0]);
    return 2;
  }
  TargetSpec spec;
  spec.leading_bytes = 4096;
  spec.capacity = static_cast<std::int16_t>(std::max(40, definitions));
  spec.nickname = "ABC";
  for (int n = 0; n < definitions; ++n) {
    spec.definitions.push_back({to_sjis("会議") + std::to_string(n), "CONF" + std::to_string(n) + ".TXT"});
  }
  spec.trailing_bytes = 0;
  spec.total_size = 60000;
  BuiltTarget target = build_target(spec);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  bool ok = std::fwrite(target.bytes.data(), 1, target.bytes.size(), file) == target.bytes.size();
  return std::fclose(file) == 0 && ok ? 0 : 1;
}
