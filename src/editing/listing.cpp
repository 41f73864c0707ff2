#include "editing/listing.h"

#include "console/format_text.h"
#include "console/messages.h"
#include "console/parse_number.h"

namespace {
constexpr int conference_column = 30;
constexpr int file_column = 12;
}  // namespace

std::string slot_line(const ConfigBlock& block, int number) {
  Slot slot = block.slot(number);
  std::string conference(slot.conference_name().text());
  std::string file(slot.file_name().text());
  return format_text(text::slot_line_format, number, conference_column, conference.c_str(),
                     file_column, file.c_str());
}

CommandResult cmd_list(Dialogue& dialogue, const ConfigBlock& block, std::string_view argument) {
  int first = parse_number(argument);
  int count = block.count();
  if (first < 0 || (first != 0 && first >= count)) {
    dialogue.say(text::invalid_number);
    return CommandResult::cancelled;
  }
  dialogue.sayf(text::capacity_format, block.capacity());
  dialogue.sayf(text::count_format, count);
  for (int number = first; number < count; ++number) dialogue.show(slot_line(block, number));
  dialogue.say(text::blank_line);
  return CommandResult::done;
}
