#include "console/long_option.h"

OptionMatch match_long_option(std::string_view argument, std::span<const LongOption> options) {
  OptionMatch match;
  std::size_t equals = argument.find('=');
  std::string_view name = argument.substr(0, equals);
  if (equals != std::string_view::npos) {
    match.value_given = true;
    match.value = argument.substr(equals + 1);
  }
  if (name.empty()) return match;
  for (std::size_t at = 0; at < options.size(); ++at) {
    if (options[at].name == name) {
      match.outcome = OptionMatch::Outcome::found;
      match.index = at;
      match.candidates.clear();
      return match;
    }
    if (options[at].name.starts_with(name)) {
      match.index = at;
      match.candidates.push_back(options[at].name);
    }
  }
  if (match.candidates.size() == 1) {
    match.outcome = OptionMatch::Outcome::found;
    match.candidates.clear();
  } else if (match.candidates.size() > 1) {
    match.outcome = OptionMatch::Outcome::ambiguous;
  }
  return match;
}
