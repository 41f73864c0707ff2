#include "target/find_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

// The span only points into the string, which must outlive it; a temporary lasts to the end of the
// full expression.
std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct FindCase {
  std::string range;
  std::string pattern;
  std::optional<std::size_t> at;
};

// A stable name for the test list: the bytes, never the strings' addresses.
void PrintTo(const FindCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.pattern) << " in " << testing::PrintToString(c.range);
}

class FindBytes : public testing::TestWithParam<FindCase> {};

std::string a(std::size_t count) { return std::string(count, 'a'); }

// Appended one by one: the operator+ chains that build such texts make
// mingw's g++ warn of a memcpy that may overlap.
std::string joined(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

TEST_P(FindBytes, FindsTheFirstWholeOccurrence) {
  EXPECT_EQ(find_bytes(bytes(GetParam().range), bytes(GetParam().pattern)), GetParam().at)
      << GetParam().range << " / " << GetParam().pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindBytes,
    testing::Values(FindCase{"", "ab", std::nullopt}, FindCase{"a", "ab", std::nullopt},
                    FindCase{"ab", "ab", 0}, FindCase{"xxab", "ab", 2}, FindCase{"abab", "ab", 0},
                    FindCase{"aab", "ab", 1}, FindCase{"abxabc", "abc", 3},
                    FindCase{"ababababc", "ababc", 4}, FindCase{"xxa", "ab", std::nullopt},
                    FindCase{"xxxxab", "ab", 4},  // the last place it still fits
                    FindCase{std::string("a\0b\0c", 5), std::string("b\0c", 3), 2},
                    FindCase{"\xff\x80\xff\x81", "\xff\x81", 2},  // bytes past 127 choose their own skips
                    // A pattern longer than the longest skip: the skips are cut, and the
                    // first place after a near-match is still found.
                    FindCase{joined({a(300), "b", a(299)}), a(300), 0},
                    // A window ending in a byte the pattern lacks moves by 255, not by 256 as a byte.
                    FindCase{joined({std::string(256, 'c'), a(256)}), a(256), 256},
                    FindCase{joined({a(299), "b", a(300)}), a(300), 300},
                    FindCase{joined({"b", a(299), "c", a(299), "b"}), joined({a(299), "b"}), 301}));

TEST(FindBytesSearch, AgreesWithAPlainSearchOnRandomRanges) {
  // The fixed seed repeats the same ranges on each run.
  std::mt19937 random(7);
  // Three letters make partial and repeated matches frequent.
  std::uniform_int_distribution<int> letter('a', 'c');
  for (int round = 0; round < 2000; ++round) {
    std::string range(random() % 40, ' ');
    // Patterns have 2 to 5 bytes and ranges 0 to 39, so some patterns are longer than their range.
    std::string pattern(2 + random() % 4, ' ');
    for (char& c : range) c = static_cast<char>(letter(random));
    for (char& c : pattern) c = static_cast<char>(letter(random));
    std::size_t plain = range.find(pattern);
    std::optional<std::size_t> expected;
    if (plain != std::string::npos) expected = plain;
    ASSERT_EQ(find_bytes(bytes(range), bytes(pattern)), expected) << range << " / " << pattern;
  }
}

// Long patterns over two letters, where the skips are cut at the longest a
// byte holds and near-matches are everywhere.
TEST(FindBytesSearch, AgreesWithAPlainSearchForPatternsLongerThanASkip) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::size_t length = 250 + random() % 60;
    std::string pattern(length, 'a');
    pattern[random() % length] = 'b';
    std::string range(random() % 900, 'a');
    for (int b = 0; b < 2; ++b) {
      if (!range.empty()) range[random() % range.size()] = 'b';
    }
    std::size_t plain = range.find(pattern);
    std::optional<std::size_t> expected;
    if (plain != std::string::npos) expected = plain;
    ASSERT_EQ(find_bytes(bytes(range), bytes(pattern)), expected) << round;
  }
}

}  // namespace
