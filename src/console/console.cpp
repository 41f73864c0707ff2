#include "console/console.h"

#include <utility>

#include "target/config_block.h"

namespace {
std::unique_ptr<KeyReader> keys_for(const ConsoleEnds& ends, InputStream& input) {
  return ends.make_keys ? ends.make_keys(input) : nullptr;
}
}  // namespace

Console::Console(ConsoleEnds ends)
    : input_(ends.input),
      output_(ends.output, ends.output_terminal, ends.output_terminal ? ends.for_display : nullptr),
      errors_(ends.errors, ends.errors_terminal, ends.errors_terminal ? ends.for_display : nullptr),
      keys_(keys_for(ends, input_)),
      dialogue_(input_, errors_, output_, TerminalInput{keys_.get(), ends.from_typing}) {
  set_fault_hook([](void* console) { static_cast<Console*>(console)->flush(); }, this);
}

Console::~Console() { set_fault_hook(nullptr, nullptr); }

void Console::flush() {
  output_.flush();
  errors_.flush();
}
