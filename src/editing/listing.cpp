#include "editing/listing.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "console/messages.h"
#include "console/parse_number.h"

namespace {
// A shown field is padded to the longest text it takes.
constexpr std::size_t conference_column = layout::conference_name_max;
constexpr std::size_t file_column = layout::file_name_max;

void append_padded(SlotLine& line, std::string_view text, std::size_t width) {
  std::size_t start = line.text().size();
  line.append(text);
  line.pad_to(start + width);
}
}  // namespace

// Appends what fits; every field is shorter than its column.
void SlotLine::append(std::string_view part) {
  std::size_t take = std::min(part.size(), capacity - size_);
  std::memcpy(bytes_ + size_, part.data(), take);
  size_ += take;
}

void SlotLine::pad_to(std::size_t size) {
  std::size_t end = std::min(size, capacity);
  if (end > size_) std::memset(bytes_ + size_, ' ', end - size_);
  size_ = std::max(size_, end);
}

// The line "%3d:\t%-*s :%-*s\n" with the widths 30 and 12, built directly:
// the listing makes one per definition, and printf costs ten times as much.
SlotLine slot_line(const ConfigBlock& block, int number) {
  SlotView slot = block.slot(number);
  char digits[12];
  std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  std::size_t length = static_cast<std::size_t>(end.ptr - digits);
  SlotLine line;
  line.pad_to(length < 3 ? 3 - length : 0);
  line.append({digits, length});
  line.append(":\t");
  append_padded(line, slot.conference_name().text(), conference_column);
  line.append(" :");
  append_padded(line, slot.file_name().text(), file_column);
  line.append("\n");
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
  for (int number = first; number < count; ++number) dialogue.to_output(slot_line(block, number).text());
  dialogue.to_errors(text::blank_line);
  return CommandResult::done;
}
