#pragma once

#include <string>
#include <string_view>

#include "console/command_result.h"
#include "console/dialogue.h"
#include "target/config_block.h"

// The line that shows one definition, padded by bytes to the field widths,
// held without a heap allocation: the listing makes one per definition.
class SlotLine {
 public:
  std::string_view text() const { return {bytes_, size_}; }
  void append(std::string_view part);
  void pad_to(std::size_t size);

 private:
  // The widest line: five digits, ":\t", a conference name without its NUL
  // (a damaged block), " :", a file name without its NUL, "\n".
  static constexpr std::size_t capacity = 5 + 2 + layout::conference_name_width + 2 + layout::file_name_width + 1;
  char bytes_[capacity];
  std::size_t size_ = 0;
};

SlotLine slot_line(const ConfigBlock& block, int number);

// 'l': the capacity, the count, then the definitions from the given number on.
CommandResult cmd_list(Dialogue& dialogue, const ConfigBlock& block, std::string_view argument);
