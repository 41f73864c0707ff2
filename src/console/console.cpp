#include "console/console.h"

#include <utility>

#include "target/file_system.h"

namespace {
std::unique_ptr<KeyReader> keys_for(const ConsoleEnds& ends, InputStream& input) {
  return ends.make_keys ? ends.make_keys(input) : nullptr;
}
}  // namespace

Console::Console(ConsoleEnds ends)
    : source_(ends.input),
      input_(ends.input),
      output_(ends.output, ends.output_terminal, ends.output_terminal ? ends.for_display : nullptr,
              ends.utf8_for_display),
      errors_(ends.errors, ends.errors_terminal, ends.errors_terminal ? ends.for_display : nullptr,
              ends.utf8_for_display),
      keys_(keys_for(ends, input_)),
      dialogue_(input_, errors_, output_, TerminalInput{keys_.get(), ends.from_typing}) {}

std::optional<std::string> Console::read_all_input() {
  std::string bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    long got = source_.read(chunk, sizeof chunk);
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(got));
    if (bytes.size() > most_text_bytes) return bytes;
  }
}

void Console::flush() {
  output_.flush();
  errors_.flush();
}
