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
  return read_bounded_text([&](char* buffer, std::size_t size) {
    return source_.read(reinterpret_cast<std::uint8_t*>(buffer), size);
  });
}

void Console::flush() {
  output_.flush();
  errors_.flush();
}
