// A whole console in memory: input from a byte string, the two output streams
// collected, redirected-stream behaviour throughout.
#pragma once

#include <string>

#include "console/console.h"
#include "support/memory_source.h"

class MemorySink final : public ByteSink {
 public:
  bool write(const std::uint8_t* bytes, std::size_t count) override {
    text.append(reinterpret_cast<const char*>(bytes), count);
    return true;
  }
  std::string text;
};

struct MemoryConsole {
  explicit MemoryConsole(std::string input) : source(std::move(input)) {}
  MemorySource source;
  MemorySink out_sink;
  MemorySink err_sink;
  Console console{ConsoleEnds{.input = source, .output = out_sink, .errors = err_sink}};
  Dialogue& dialogue = console.dialogue();
};
