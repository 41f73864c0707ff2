// How a save replaces the target, the same on every host: beside it through
// a sibling that is renamed over it, or, where a rename cannot keep the file
// what it is, in place, writing only the bytes that changed and never
// truncating. The host gives the system calls (target/file_system.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "target/file_system.h"

// Begins new contents for the file at `place`, provided it is still the file
// as stamped `expected`, and still holds `expected_bytes`.
ReplacementStart begin_replacement(FileSystem& files, const TargetPlace& place, const FileStamp& expected,
                                   std::span<const std::uint8_t> expected_bytes);

// The names a sibling takes, hidden beside the target and unique to this
// process and attempt: ".<name>.tamiro-<process>-<attempt>".
inline constexpr int most_sibling_name_attempts = 100;

template <typename Char>
std::basic_string<Char> sibling_name(std::basic_string_view<Char> base, unsigned long process, int attempt) {
  std::string suffix = ".tamiro-" + std::to_string(process) + "-" + std::to_string(attempt);
  std::basic_string<Char> name(1, static_cast<Char>('.'));
  name += base;
  name.append(suffix.begin(), suffix.end());
  return name;
}

// What one try at a name gave.
enum class NameTry { taken, done, too_long, failed };

// Tries the sibling's names in turn until one is not taken. The name that
// worked, or empty.
template <typename Char, typename Try>
std::basic_string<Char> try_sibling_names(std::basic_string_view<Char> base, unsigned long process, Try try_name) {
  for (int attempt = 0; attempt < most_sibling_name_attempts; ++attempt) {
    std::basic_string<Char> candidate = sibling_name(base, process, attempt);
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
