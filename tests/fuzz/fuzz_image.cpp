// Fuzzes the target image: any bytes as kx.exe, edited by a fixed session
// that lists, inserts, deletes, overwrites, renames and saves in memory.
#include <cstddef>
#include <cstdint>

#include "editor/editor.h"
#include "support/memory_console.h"
#include "support/memory_files.h"

namespace {
const char session[] =
    "l\nl1\ni0\nNAME\nFILE.TXT\nYi99\no0\nOVER\nO.TXT\nYd0\nYd1\nYn\nNICK\nYl\ne\nY";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 60001) return -1;  // larger files are refused before they are read
  MemoryFiles files;
  files.file = std::vector<std::uint8_t>(data, data + size);
  MemoryConsole console(session);
  run_dialogue(console.dialogue, files);
  // What was saved has the loaded size.
  if (files.committed && files.file->size() != size) __builtin_trap();
  return 0;
}
