// How much of a UTF-16 text one console write takes. Older Windows consoles
// refuse a single write of more than about 64 KB, so a long listing goes out
// in pieces; a piece never ends between the two halves of a surrogate pair.
// Pure code, shared by the hosts whose console takes UTF-16.
#pragma once

#include <cstddef>
#include <string_view>

constexpr std::size_t most_in_one_console_write = 8192;

template <class Unit>
constexpr std::size_t console_piece(std::basic_string_view<Unit> rest,
                                    std::size_t most = most_in_one_console_write) {
  if (rest.size() <= most) return rest.size();
  std::size_t piece = most;
  auto last = static_cast<unsigned>(rest[piece - 1]);
  if (piece > 1 && last >= 0xD800 && last <= 0xDBFF) --piece;
  return piece;
}
