/*
 * Checks the moves that open or close a gap in the slot list, then how a text field writes and
 * ends its text. Each move case builds a block of four lettered slots, makes one move through the
 * block, and reads the result back from the target's raw bytes as a string of letters. A copy
 * taken before the move shows whether any other byte changed. The field tests work on plain
 * arrays.
 */
#include "editing/slot_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "fixtures/target_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A block of four slots, each filled with its own letter behind a short name,
// so every moved byte shows where it came from.
struct FourSlots {
  BuiltTarget target;
  // Edits made through the block land in target.bytes, which is where slots() looks for them.
  ConfigBlock block;

  explicit FourSlots(int count) {
    TargetSpec spec;
    spec.capacity = 4;
    spec.count = static_cast<std::int16_t>(count);
    target = build_target(spec);
    // All four slots get letters whatever the count, so with a count of 3 the unused slot still
    // reads D.
    for (int slot = 0; slot < 4; ++slot) {
      std::fill_n(target.bytes.begin() + static_cast<std::ptrdiff_t>(slot_offset(target, slot)), 44,
                  static_cast<std::uint8_t>('A' + slot));
    }
    block = ConfigBlock(target.bytes, target.block_offset);
  }
  std::string slots() const {
    std::string letters;
    for (int slot = 0; slot < 4; ++slot) {
      const std::uint8_t* at = target.bytes.data() + slot_offset(target, slot);
      // A slot holding bytes of two letters gives '?', which shows a move that was not by whole
      // slots.
      bool uniform = std::all_of(at, at + slot_field::size, [at](std::uint8_t b) { return b == *at; });
      letters += uniform ? static_cast<char>(*at) : '?';
    }
    return letters;
  }
};

struct MoveCase {
  const char* name;
  int count;
  bool open;  // open_slot, else close_slot
  int n;
  const char* slots_after;
  int count_after;
};

class SlotMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(SlotMoves, MoveWholeSlotsAndTheCount) {
  const MoveCase& c = GetParam();
  FourSlots four(c.count);
  Bytes before = four.target.bytes;
  if (c.open) {
    open_slot(four.block, c.n);
  } else {
    close_slot(four.block, c.n);
  }
  EXPECT_EQ(four.slots(), c.slots_after);
  EXPECT_EQ(four.block.count(), c.count_after);
  // Nothing outside the slots and the count changes.
  std::size_t slots_begin = slot_offset(four.target, 0);
  std::size_t slots_end = slot_offset(four.target, 4);
  for (std::size_t i = 0; i < before.size(); ++i) {
    bool editable = (i >= slots_begin && i < slots_end) ||
                    i == four.target.block_offset + block_field::count ||
                    i == four.target.block_offset + block_field::count + 1;
    if (!editable) {
      ASSERT_EQ(four.target.bytes[i], before[i]) << "byte " << i;
    }
  }
}

// A move does not clear the slot it leaves: opening at 0 copies A, B and C up over D, giving AABC.
// Closing 0 of three copies B and C down, giving BCCD, and the old C stays behind the new count of
// 2.
INSTANTIATE_TEST_SUITE_P(Cases, SlotMoves,
                         testing::Values(MoveCase{"open_at_0", 3, true, 0, "AABC", 4},
                                         MoveCase{"open_in_the_middle", 3, true, 1, "ABBC", 4},
                                         MoveCase{"open_at_the_end", 3, true, 3, "ABCD", 4},
                                         MoveCase{"open_empty_list", 0, true, 0, "ABCD", 1},
                                         MoveCase{"close_first", 3, false, 0, "BCCD", 2},
                                         MoveCase{"close_middle", 3, false, 1, "ACCD", 2},
                                         MoveCase{"close_last", 3, false, 2, "ABCD", 2},
                                         MoveCase{"close_last_of_full", 4, false, 3, "ABCD", 3},
                                         MoveCase{"close_first_of_full", 4, false, 0, "BCDD", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextField, AssignKeepsTheBytesBehindTheNul) {
  std::uint8_t bytes[13];
  std::memcpy(bytes, "LONGNAME.TXT", 13);
  TextField field(bytes);
  field.assign("X.TXT");
  // The new text and its NUL take bytes 0 to 5; the rest is left from the old name. The length 13
  // is needed because the literal has a NUL inside.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 13), std::string("X.TXT\0ME.TXT\0", 13));
  EXPECT_EQ(field.text(), "X.TXT");
}

TEST(TextField, FieldWithoutNulEndsAtItsWidth) {
  std::uint8_t bytes[16];
  std::memset(bytes, 'Z', sizeof bytes);
  // The Z bytes go on past the span's 9, so reading beyond the width would give a longer text.
  TextField field(std::span<std::uint8_t>(bytes, 9));
  EXPECT_EQ(field.text(), std::string(9, 'Z'));
}

}  // namespace
