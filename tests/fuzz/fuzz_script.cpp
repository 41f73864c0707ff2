// Fuzzes standard input: any bytes as the user's keys and lines, against a
// valid sample target held in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/editor.h"
#include "fixtures/target_builder.h"
#include "support/memory_console.h"
#include "support/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint8_t> sample = build_target(sample_spec()).bytes;
  MemoryFiles files;
  files.file = sample;
  MemoryConsole console(std::string(reinterpret_cast<const char*>(data), size));
  int status = run_dialogue(console.dialogue, files);
  if (status != 0 && status != 1) __builtin_trap();
  // Nothing but a save changes the file, and a save keeps its size.
  if (!files.committed && *files.file != sample) __builtin_trap();
  if (files.file->size() != sample.size()) __builtin_trap();
  return 0;
}
