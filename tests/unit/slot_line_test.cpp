// The listing builds its lines without printf; printf's own "%3d:\t%-*s :%-*s\n"
// is the judge.
#include "editing/listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "fixtures/target_builder.h"

namespace {

// The widths 30 and 12 are minimums: printf pads a shorter name with spaces but prints a longer
// one whole. Names of 31 and 13 bytes make a line of 52 characters, well inside the buffer.
std::string by_printf(int number, const std::string& conference, const std::string& file) {
  char line[128];
  std::snprintf(line, sizeof line, "%3d:\t%-*s :%-*s\n", number, 30, conference.c_str(), 12, file.c_str());
  return line;
}

TEST(SlotLine, MatchesPrintfByteForByte) {
  const std::pair<std::string, std::string> fields[] = {
      {"", ""},
      {"A", "B.TXT"},
      {std::string(30, 'C'), std::string(12, 'F')},
      {"\x93\xfa\x96\x7b\x8c\xea", "\x83\x65.TXT"},  // Shift_JIS bytes count one each
  };
  TargetSpec spec;
  spec.capacity = 1200;
  spec.count = 1200;
  for (const auto& [conference, file] : fields) spec.definitions.push_back({conference, file});
  BuiltTarget target = build_target(spec);
  ConfigBlock block(target.bytes, target.block_offset);
  // The numbers sit on both sides of each change in digits; from 1000 on, %3d needs a fourth
  // column and the line grows by one.
  for (int number : {0, 1, 3, 9, 10, 99, 100, 999, 1000, 1199}) {
    // Slots past the definitions are filled with NULs: empty names.
    std::size_t which = static_cast<std::size_t>(number) < std::size(fields) ? static_cast<std::size_t>(number) : 0;
    EXPECT_EQ(slot_line(block, number), by_printf(number, fields[which].first, fields[which].second)) << number;
  }
}

TEST(SlotLine, ManyLinesAreTheirPrintfLinesInOrder) {
  TargetSpec spec;
  spec.capacity = 120;
  // Name lengths run from empty to the full 30 and 12, out of step with each other: slot 30 has 30
  // C and 4 F.
  for (int n = 0; n < 120; ++n) spec.definitions.push_back({std::string(n % 31, 'C'), std::string(n % 13, 'F')});
  BuiltTarget target = build_target(spec);
  ConfigBlock block(target.bytes, target.block_offset);
  // The end is left out: 5 to 7 means slots 5 and 6, and 3 to 3 must give an empty string.
  for (auto [first, end] : {std::pair{0, 120}, std::pair{5, 7}, std::pair{99, 101}, std::pair{3, 3}}) {
    std::string expected;
    for (int n = first; n < end; ++n) expected += by_printf(n, std::string(n % 31, 'C'), std::string(n % 13, 'F'));
    EXPECT_EQ(slot_lines(block, first, end), expected) << first << " to " << end;
  }
}

TEST(SlotLine, FieldWithoutNulIsShownToItsWidth) {
  TargetSpec spec;
  spec.capacity = 1;
  spec.count = 1;
  // Z fills both fields to their last byte, 31 and 13, one more than the padded widths.
  spec.slot_filler = 'Z';
  BuiltTarget target = build_target(spec);
  ConfigBlock block(target.bytes, target.block_offset);
  EXPECT_EQ(slot_line(block, 0), by_printf(0, std::string(31, 'Z'), std::string(13, 'Z')));
}

// Each piece of a line is copied at its field's whole width and the next
// piece written over what lies past its end: lines of full fields, of empty
// ones and of both in turn stay whole, up to the most lines built on the
// stack and one past them.
TEST(SlotLine, FullAndEmptyFieldsInTurnStayWholeOnTheStackAndOffIt) {
  TargetSpec spec;
  spec.capacity = 130;
  for (int n = 0; n < 130; ++n) {
    if (n % 2 == 0) {
      spec.definitions.push_back({std::string(30, 'C'), std::string(12, 'F')});
    } else {
      spec.definitions.push_back({"", ""});
    }
  }
  BuiltTarget target = build_target(spec);
  ConfigBlock block(target.bytes, target.block_offset);
  for (auto [first, end] : {std::pair{0, 64}, std::pair{0, 65}, std::pair{1, 65}, std::pair{0, 130}}) {
    std::string expected;
    for (int n = first; n < end; ++n) {
      expected += n % 2 == 0 ? by_printf(n, std::string(30, 'C'), std::string(12, 'F')) : by_printf(n, "", "");
    }
    EXPECT_EQ(slot_lines(block, first, end), expected) << first << " to " << end;
  }
}

TEST(SlotLine, FieldsWithoutNulOnEveryLine) {
  TargetSpec spec;
  spec.capacity = 70;
  spec.count = 70;
  spec.slot_filler = 'Z';
  BuiltTarget target = build_target(spec);
  ConfigBlock block(target.bytes, target.block_offset);
  std::string expected;
  for (int n = 0; n < 70; ++n) expected += by_printf(n, std::string(31, 'Z'), std::string(13, 'Z'));
  EXPECT_EQ(slot_lines(block, 0, 70), expected);
}

}  // namespace
