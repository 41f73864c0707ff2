// A long text goes to the console in pieces that old consoles take, and no
// piece splits a character.
#include "host/console_pieces.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The two halves of one surrogate pair, a single character in UTF-16.
constexpr char16_t high = 0xD83D;
constexpr char16_t low = 0xDE00;

std::u16string text_of(std::size_t length) { return std::u16string(length, u'あ'); }

TEST(ConsolePieces, AShortTextIsOneWrite) {
  // 8192 is the longest text that still goes out whole.
  for (std::size_t length : {0, 1, 100, 8192}) {
    EXPECT_EQ(console_piece(std::u16string_view(text_of(length))), length) << length;
  }
}

TEST(ConsolePieces, ALongTextIsCutAtTheMost) {
  std::u16string listing = text_of(40000);
  std::size_t written = 0;
  int writes = 0;
  while (written < listing.size()) {
    std::size_t piece = console_piece(std::u16string_view(listing).substr(written));
    // A piece of zero would keep this loop going forever, so the test stops here.
    ASSERT_GT(piece, 0u);
    ASSERT_LE(piece, most_in_one_console_write);
    written += piece;
    ++writes;
  }
  // 40000 is four pieces of 8192 and a last one of 7232.
  EXPECT_EQ(writes, 5);
}

TEST(ConsolePieces, APairAtTheCutGoesWholeIntoTheNextPiece) {
  // The high half sits at index 8191, the last place in a full piece, so the cut moves one unit
  // back.
  std::u16string text = text_of(8191) + high + low + text_of(10);
  EXPECT_EQ(console_piece(std::u16string_view(text)), 8191u);
  std::u16string after = text_of(8190) + high + low + text_of(10);
  EXPECT_EQ(console_piece(std::u16string_view(after)), 8192u) << "the pair ends the piece";
  // A low half without its high half is no pair, so the cut stays at 8192.
  std::u16string lone_low = text_of(8191) + low + text_of(10);
  EXPECT_EQ(console_piece(std::u16string_view(lone_low)), 8192u);
}

}  // namespace
