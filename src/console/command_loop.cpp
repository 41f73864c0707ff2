#include "console/command_loop.h"

#include <optional>
#include <string>

#include "console/messages.h"

namespace {

// The first byte, taken as signed and upper-cased in ASCII only, picks the
// command; a byte of 0x80 or more is negative and so matches no key.
const Command* find_command(std::span<const Command> table, std::string_view line) {
  if (line.empty()) return nullptr;
  int key = to_upper_ascii(static_cast<signed char>(line[0]));
  for (const Command& command : table) {
    if (command.key == key) return &command;
  }
  return nullptr;
}

// Runs one command line; false when the run is over.
bool run_command(Dialogue& dialogue, std::span<const Command> table, std::string_view line) {
  if (const Command* command = find_command(table, line)) {
    CommandResult result = command->handler(line.substr(1));
    if (result == CommandResult::end_program) return false;
    if (result == CommandResult::cancelled) dialogue.to_errors(text::command_cancelled);
  }
  dialogue.to_errors(text::blank_line);
  return true;
}

}  // namespace

int run_command_loop(Dialogue& dialogue, std::span<const Command> table) {
  for (;;) {
    dialogue.to_errors(text::command_prompt);
    std::optional<std::string> line = dialogue.read_line();
    if (!line) {
      dialogue.to_errors(text::input_error);
      return 1;
    }
    if (!run_command(dialogue, table, *line)) return 0;
  }
}
