/*
 * Builds the three commands that change definitions from two shared steps: a dialogue that yields
 * a confirmed Definition, and a store of its two texts into a slot. Each command checks its number
 * against the block's count before it asks anything, and touches the block only after a yes, so a
 * cancel or the end of input leaves the block as it was. Inserting and deleting also shift whole
 * slots and change the count, while overwriting does neither.
 */
#include "editing/definitions.h"

#include "console/messages.h"
#include "console/parse_number.h"
#include "editing/listing.h"
#include "editing/slot_moves.h"

namespace {

// Asks with `prompt` until a line of at most `max` bytes comes; empty at the
// end of input.
std::optional<std::string> ask_text(Dialogue& dialogue, const char* prompt,
                                    std::string (*too_long)(int most), std::size_t max) {
  for (;;) {
    dialogue.to_errors(prompt);
    std::optional<std::string> line = dialogue.read_line();
    if (!line || line->size() <= max) return line;
    dialogue.to_errors(too_long(static_cast<int>(max)));
  }
}

// Checks no lengths itself: both texts must already be within the limits that ask_text holds them
// to.
void store(ConfigBlock& block, int number, const Definition& definition) {
  Slot slot = block.slot(number);
  slot.conference_name().assign(definition.conference_name);
  slot.file_name().assign(definition.file_name);
}

CommandResult refuse(Dialogue& dialogue) {
  dialogue.to_errors(text::invalid_number);
  return CommandResult::cancelled;
}

}  // namespace

std::optional<Definition> input_definition(Dialogue& dialogue) {
  std::optional<std::string> conference = ask_text(
      dialogue, text::conference_prompt, text::conference_too_long, layout::conference_name_max);
  if (!conference) return std::nullopt;
  std::optional<std::string> file =
      ask_text(dialogue, text::file_prompt, text::file_too_long, layout::file_name_max);
  if (!file) return std::nullopt;
  dialogue.to_errors(text::definition_confirm);
  dialogue.to_errors(text::definition_conference(*conference));
  dialogue.to_errors(text::definition_file(*file));
  dialogue.to_errors(text::yes_no_prompt);
  if (!dialogue.ask_yes_no()) return std::nullopt;
  return Definition{std::move(*conference), std::move(*file)};
}

CommandResult cmd_insert(Dialogue& dialogue, ConfigBlock& block, std::string_view argument) {
  // Comes before the number is even parsed, because open_slot requires a count below the capacity.
  if (block.count() == block.capacity()) {
    dialogue.to_errors(text::list_full);
    dialogue.to_errors(text::list_full_hint);
    return CommandResult::done;
  }
  int number = parse_number(argument);
  // A number equal to the count is taken and appends: with 5 definitions 0 to 5 are valid, and 5
  // moves no slot.
  if (number < 0 || number > block.count()) return refuse(dialogue);
  std::optional<Definition> definition = input_definition(dialogue);
  if (!definition) return CommandResult::cancelled;
  // The slot is opened before the store; the other way round, the new texts would replace the
  // definition at `number` and then move up with it.
  open_slot(block, number);
  store(block, number, *definition);
  return CommandResult::done;
}

CommandResult cmd_delete(Dialogue& dialogue, ConfigBlock& block, std::string_view argument) {
  int number = parse_number(argument);
  // Unlike in an insert, the number must name an existing definition: 0 to 4 of 5, and none in an
  // empty list.
  if (number < 0 || number >= block.count()) return refuse(dialogue);
  dialogue.to_errors(text::delete_heading);
  dialogue.to_errors(slot_line(block, number));
  dialogue.to_errors(text::delete_trailer);
  dialogue.to_errors(text::confirm);
  if (!dialogue.ask_yes_no()) return CommandResult::cancelled;
  close_slot(block, number);
  return CommandResult::done;
}

CommandResult cmd_overwrite(Dialogue& dialogue, ConfigBlock& block, std::string_view argument) {
  int number = parse_number(argument);
  if (number < 0 || number >= block.count()) return refuse(dialogue);
  std::optional<Definition> definition = input_definition(dialogue);
  if (!definition) return CommandResult::cancelled;
  store(block, number, *definition);
  return CommandResult::done;
}
