// The names tamiro's temporary files and folders take, and the loop that
// tries them: "<front><process>-<attempt><back>", unique to this process,
// the next attempt where a name is taken. The sibling beside the target and
// the Windows host's private folder and kept text all take their names here;
// the host gives only the call that makes a file or folder exclusively.
#pragma once

#include <string>
#include <string_view>

// What one try at a name gave.
enum class NameTry { taken, done, too_long, failed };

inline constexpr int most_name_attempts = 100;

template <typename Char>
std::basic_string<Char> numbered_name(std::basic_string_view<Char> front, unsigned long process, int attempt,
                                      std::basic_string_view<Char> back) {
  std::string number = std::to_string(process) + "-" + std::to_string(attempt);
  std::basic_string<Char> name(front);
  name.append(number.begin(), number.end());
  name += back;
  return name;
}

// Tries the numbered names in turn until one is made; a name taken moves to
// the next attempt, anything else stops. The name that was made, or empty.
template <typename Char, typename Try>
std::basic_string<Char> try_numbered_names(std::basic_string_view<Char> front, std::basic_string_view<Char> back,
                                           unsigned long process, Try try_name) {
  for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
    std::basic_string<Char> candidate = numbered_name(front, process, attempt, back);
    switch (try_name(candidate)) {
      case NameTry::done:
        return candidate;
      case NameTry::taken:
        continue;
      case NameTry::too_long:
      case NameTry::failed:
        return {};
    }
  }
  return {};
}
