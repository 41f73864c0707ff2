#include "editing/listing.h"

#include <charconv>

#include "console/messages.h"
#include "console/parse_number.h"

namespace {
// A shown field is padded to the longest text it takes.
constexpr std::size_t conference_column = layout::conference_name_max;
constexpr std::size_t file_column = layout::file_name_max;

void append_padded(std::string& line, std::string_view text, std::size_t width) {
  line += text;
  if (text.size() < width) line.append(width - text.size(), ' ');
}
}  // namespace

// The line "%3d:\t%-*s :%-*s\n" with the widths 30 and 12, built directly:
// the listing makes one per definition, and printf costs ten times as much.
std::string slot_line(const ConfigBlock& block, int number) {
  SlotView slot = block.slot(number);
  char digits[12];
  std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  std::string line;
  line.reserve(64);
  std::size_t length = static_cast<std::size_t>(end.ptr - digits);
  if (length < 3) line.append(3 - length, ' ');
  line.append(digits, length);
  line += ":\t";
  append_padded(line, slot.conference_name().text(), conference_column);
  line += " :";
  append_padded(line, slot.file_name().text(), file_column);
  line += '\n';
  return line;
}

CommandResult cmd_list(Dialogue& dialogue, const ConfigBlock& block, std::string_view argument) {
  int first = parse_number(argument);
  int count = block.count();
  if (first < 0 || (first != 0 && first >= count)) {
    dialogue.to_errors(text::invalid_number);
    return CommandResult::cancelled;
  }
  dialogue.to_errors(text::capacity_line(block.capacity()));
  dialogue.to_errors(text::count_line(count));
  for (int number = first; number < count; ++number) dialogue.to_output(slot_line(block, number));
  dialogue.to_errors(text::blank_line);
  return CommandResult::done;
}
