/*
 * Checks parse_number on short texts and on numbers far beyond 16 bits. Leading spaces and tabs
 * are skipped, one sign is accepted, and digits count up to the first other character; with no
 * digits the result is 0.
 */
#include "console/parse_number.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
  const char* text;
  std::int16_t value;
};

class ParseNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumber, ReadsTheFrontOfTheText) {
  EXPECT_EQ(parse_number(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Values wrap modulo 65536 into the signed range: 65539 - 65536 = 3, and -32769 + 65536 = 32767. A
// newline is not skipped as a space is, and a sign must touch its digits.
INSTANTIATE_TEST_SUITE_P(Cases, ParseNumber,
                         testing::Values(NumberCase{"", 0}, NumberCase{"3", 3}, NumberCase{"3abc", 3},
                                         NumberCase{" 3", 3}, NumberCase{"\t \t12", 12},
                                         NumberCase{"-1", -1}, NumberCase{"+7", 7}, NumberCase{"-", 0},
                                         NumberCase{"+-3", 0}, NumberCase{"x3", 0}, NumberCase{"\n3", 0},
                                         NumberCase{"- 3", 0}, NumberCase{"32767", 32767},
                                         NumberCase{"32768", -32768}, NumberCase{"65535", -1},
                                         NumberCase{"65536", 0}, NumberCase{"65539", 3},
                                         NumberCase{"-32768", -32768}, NumberCase{"-32769", 32767},
                                         NumberCase{"-65537", -1},
                                         NumberCase{"99999999999999999999", -1}));

// Clamping to the largest long and then cutting to 16 bits would give -1, the same as the run of
// nines in the table; the expected 5 tells wrapping from clamping.
TEST(ParseNumberWrap, ManyDigitsWrapLikeA16BitCounter) {
  // 10^20 mod 65536 = 0, so 10^20 + 5 gives 5.
  EXPECT_EQ(parse_number("100000000000000000005"), 5);
  EXPECT_EQ(parse_number(std::string(5000, '9')), -1);  // 10^5000 - 1
}

}  // namespace
