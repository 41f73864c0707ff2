// Which long option an argument names, by getopt_long's rules: an exact
// name, else a prefix that only one name starts with; "--name=value" gives
// a value in the same argument.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct LongOption {
  std::string_view name;  // without the dashes
  bool takes_value = false;
};

struct OptionMatch {
  enum class Outcome { found, unknown, ambiguous };
  Outcome outcome = Outcome::unknown;
  std::size_t index = 0;              // found: the option's place in the table
  bool value_given = false;           // "=" followed the name
  std::string_view value;             // what followed "="
  std::vector<std::string_view> candidates;  // ambiguous: the names the prefix starts, in the table's order
};

// `argument` is what follows "--".
OptionMatch match_long_option(std::string_view argument, std::span<const LongOption> options);
