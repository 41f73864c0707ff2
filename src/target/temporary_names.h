// The names tamiro's temporary files and folders take, and the loops that
// try them, the next attempt where a name is taken. Numbered names,
// "<front><process>-<attempt><back>", unique to this process, for a folder
// that is the user's alone: the sibling beside the target, and the Windows
// host's private folder and kept text (%TEMP% is the user's own). Lettered
// names, "<front><six random letters><back>", for a folder that other users
// may write in (/tmp), where a name another user could guess could be taken
// before us, a hundred times over. The host gives only the call that makes
// a file or folder exclusively, and for lettered names its random numbers.
#pragma once

#include <charconv>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

// What one try at a name gave.
enum class NameTry { taken, done, too_long, failed };

inline constexpr int most_name_attempts = 100;

// The numbers go through to_chars into a buffer of their own: to_string
// would fill a string first, and call memset for it.
template <typename Char>
std::basic_string<Char> numbered_name(std::basic_string_view<Char> front, unsigned long process, int attempt,
                                      std::basic_string_view<Char> back) {
  char process_digits[std::numeric_limits<unsigned long>::digits10 + 1];
  char attempt_digits[std::numeric_limits<int>::digits10 + 2];  // and a sign
  char* process_end = std::to_chars(std::begin(process_digits), std::end(process_digits), process).ptr;
  char* attempt_end = std::to_chars(std::begin(attempt_digits), std::end(attempt_digits), attempt).ptr;
  std::basic_string<Char> name;
  name.reserve(front.size() + static_cast<std::size_t>(process_end - process_digits) + 1 +
               static_cast<std::size_t>(attempt_end - attempt_digits) + back.size());
  name.append(front);
  name.append(process_digits, process_end);
  name.push_back('-');
  name.append(attempt_digits, attempt_end);
  name.append(back);
  return name;
}

// Tries the names that `name_for(attempt)` makes, in turn, until one is
// made; a name taken moves to the next attempt, anything else stops. The
// name that was made, or empty.
template <typename Char, typename NameFor, typename Try>
std::basic_string<Char> try_names(NameFor name_for, Try try_name) {
  for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
    std::basic_string<Char> candidate = name_for(attempt);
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

// The numbered names in turn, as try_names.
template <typename Char, typename Try>
std::basic_string<Char> try_numbered_names(std::basic_string_view<Char> front, std::basic_string_view<Char> back,
                                           unsigned long process, Try try_name) {
  return try_names<Char>([&](int attempt) { return numbered_name(front, process, attempt, back); }, try_name);
}

// Six letters and digits, from the low bits of `value` on.
template <typename Char>
std::basic_string<Char> lettered_name(std::basic_string_view<Char> front, unsigned long long value,
                                      std::basic_string_view<Char> back) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr unsigned long long count = sizeof letters - 1;
  std::basic_string<Char> name(front);
  for (int at = 0; at < 6; ++at, value /= count) name += static_cast<Char>(letters[value % count]);
  name += back;
  return name;
}

// As try_numbered_names, each attempt's letters from a new random number.
template <typename Char, typename Random, typename Try>
std::basic_string<Char> try_lettered_names(std::basic_string_view<Char> front, std::basic_string_view<Char> back,
                                           Random random, Try try_name) {
  return try_names<Char>([&](int) { return lettered_name(front, random(), back); }, try_name);
}
