// The long options' rule, as getopt_long has it: an exact name, else a
// prefix that only one name starts with; a prefix of several is refused
// with all of them; "=" gives a value.
#include "console/long_option.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// A table of its own, with names that share prefixes, as tamiro's do not.
constexpr LongOption table[] = {{"dump"}, {"dumb"}, {"load", true}, {"edit"}, {"editor"}};

struct Case {
  const char* given;  // after "--"
  OptionMatch::Outcome outcome;
  std::size_t index;
  bool value_given;
  const char* value;
  std::vector<std::string_view> candidates;
};

using enum OptionMatch::Outcome;

const Case cases[] = {
    {"dump", found, 0, false, "", {}},
    {"load", found, 2, false, "", {}},
    {"lo", found, 2, false, "", {}},                          // a unique prefix
    {"l", found, 2, false, "", {}},
    {"du", ambiguous, 0, false, "", {"dump", "dumb"}},        // two names start so
    {"dum", ambiguous, 0, false, "", {"dump", "dumb"}},
    {"d", ambiguous, 0, false, "", {"dump", "dumb"}},
    {"edit", found, 3, false, "", {}},                        // exact, though "editor" starts so too
    {"edi", ambiguous, 0, false, "", {"edit", "editor"}},
    {"edito", found, 4, false, "", {}},
    {"load=list.txt", found, 2, true, "list.txt", {}},
    {"lo=a=b", found, 2, true, "a=b", {}},                   // the first "=" ends the name
    {"load=", found, 2, true, "", {}},
    {"dump=x", found, 0, true, "x", {}},                      // the caller refuses the value
    {"du=x", ambiguous, 0, true, "x", {"dump", "dumb"}},
    {"dumpx", unknown, 0, false, "", {}},                     // longer than any name
    {"x", unknown, 0, false, "", {}},
    {"", unknown, 0, false, "", {}},
    {"=x", unknown, 0, true, "x", {}},
    {"DUMP", unknown, 0, false, "", {}},                      // names are matched as they are
};

class LongOptionRule : public testing::TestWithParam<Case> {};

TEST_P(LongOptionRule, MatchesAsGetoptLongDoes) {
  const Case& c = GetParam();
  OptionMatch match = match_long_option(c.given, table);
  EXPECT_EQ(match.outcome, c.outcome);
  if (c.outcome == found) {
    EXPECT_EQ(match.index, c.index);
  }
  EXPECT_EQ(match.value_given, c.value_given);
  EXPECT_EQ(match.value, c.value);
  EXPECT_EQ(match.candidates, c.candidates);
}

INSTANTIATE_TEST_SUITE_P(Table, LongOptionRule, testing::ValuesIn(cases), [](const auto& info) {
  std::string name;
  for (char ch : std::string(info.param.given)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return std::to_string(info.index) + "_" + name;
});

}  // namespace
