#include "editing/listing.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "console/messages.h"
#include "console/parse_number.h"

namespace {
// A shown field is padded to the longest text it takes.
constexpr std::size_t conference_column = layout::conference_name_max;
constexpr std::size_t file_column = layout::file_name_max;
constexpr std::size_t number_column = 3;
constexpr std::size_t widest_number = 11;  // any int's digits and sign
// The widest line: the number, ":\t", a conference name without its NUL (a
// damaged block), " :", a file name without its NUL, "\n".
constexpr std::size_t widest_line = widest_number + 2 + layout::conference_name_width + 2 + layout::file_name_width + 1;

// Every copy below has a size fixed at compile time, which the compiler
// turns into a few moves, where a copy of each text's own length would be a
// call of memcpy: a piece is copied whole, field or padding, and the next
// piece overwrites what lies past its end. The bytes written past the line
// stay inside this much room behind it.
constexpr std::size_t room_past_line = layout::conference_name_width;
// The padding, copied rather than filled: memset would be one more libc
// function to bind at its first call, which costs more than the listing of
// a small block.
constexpr char spaces[] = "                                ";
static_assert(sizeof spaces - 1 >= layout::conference_name_width && sizeof spaces - 1 >= number_column);

template <std::size_t size>
char* put(char* at, const char (&text)[size]) {
  std::memcpy(at, text, size - 1);
  return at + size - 1;
}

// A field's text, which starts its `width` bytes in the block, padded to
// `column`.
template <std::size_t width>
char* put_field(char* at, std::string_view text, std::size_t column) {
  static_assert(width <= sizeof spaces - 1);
  std::memcpy(at, text.data(), width);
  std::memcpy(at + text.size(), spaces, width);
  return at + std::max(text.size(), column);
}

char* put_number(char* at, int number) {
  char digits[widest_number] = {};
  std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  std::size_t length = static_cast<std::size_t>(end.ptr - digits);
  std::memcpy(at, spaces, number_column);
  if (length < number_column) at += number_column - length;
  std::memcpy(at, digits, sizeof digits);
  return at + length;
}

char* put_slot_line(char* at, const ConfigBlock& block, int number) {
  SlotView slot = block.slot(number);
  at = put_number(at, number);
  at = put(at, ":\t");
  at = put_field<layout::conference_name_width>(at, slot.conference_name().text(), conference_column);
  at = put(at, " :");
  at = put_field<layout::file_name_width>(at, slot.file_name().text(), file_column);
  return put(at, "\n");
}
}  // namespace

// Built directly, not through printf, and written in one call: the listing
// shows up to a whole block, and printf costs ten times as much a line. The
// lines go into room that nothing fills first (a string of that size would
// be filled through memset), on the stack for a short listing, and are
// copied into the string once.
std::string slot_lines(const ConfigBlock& block, int first, int end) {
  if (end <= first) return {};
  constexpr std::size_t short_listing = 64 * widest_line + room_past_line;
  std::size_t most = static_cast<std::size_t>(end - first) * widest_line + room_past_line;
  char on_stack[short_listing];
  std::unique_ptr<char[]> on_heap;
  char* start = on_stack;
  if (most > short_listing) {
    on_heap = std::make_unique_for_overwrite<char[]>(most);
    start = on_heap.get();
  }
  char* at = start;
  for (int number = first; number < end; ++number) at = put_slot_line(at, block, number);
  return std::string(start, at);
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
  if (first < count) dialogue.to_output(slot_lines(block, first, count));
  dialogue.to_errors(text::blank_line);
  return CommandResult::done;
}
