// Shift_JIS texts written as UTF-8 literals: "会議名"_sjis is a pointer to
// the text's Shift_JIS bytes, with a NUL after them, made by the codec while
// the program is compiled. A character that Shift_JIS cannot hold, or bytes
// that are no UTF-8, stop the compilation.
#pragma once

#include <array>
#include <cstddef>

#include "shift_jis/codec.h"
#include "shift_jis/utf8.h"

namespace shift_jis {

// A string literal as a template argument.
template <std::size_t Size>
struct Utf8Literal {
  char bytes[Size]{};
  consteval Utf8Literal(const char (&text)[Size]) {
    for (std::size_t at = 0; at < Size; ++at) bytes[at] = text[at];
  }
  constexpr std::string_view view() const { return {bytes, Size - 1}; }
};

namespace detail {
// Not constexpr: calling it in a constant evaluation stops the compilation,
// with this name in the compiler's message.
inline void not_shift_jis() {}

// The Shift_JIS bytes of a UTF-8 text into `out` (null to count them); the
// count.
constexpr std::size_t encode_literal(std::string_view text, char* out) {
  std::size_t written = 0;
  while (!text.empty()) {
    utf8::Character character = utf8::first_character(text);
    std::optional<int> code = character.length == 0 ? std::nullopt : encode(character.code_point);
    if (!code) {
      not_shift_jis();
      throw "a text that Shift_JIS cannot hold";
    }
    char bytes[2]{};
    std::size_t length = put(*code, bytes);
    for (std::size_t at = 0; at < length; ++at) {
      if (out != nullptr) out[written] = bytes[at];
      ++written;
    }
    text.remove_prefix(character.length);
  }
  return written;
}

template <Utf8Literal text>
inline constexpr auto shift_jis_bytes = [] {
  std::array<char, encode_literal(text.view(), nullptr) + 1> bytes{};
  encode_literal(text.view(), bytes.data());
  return bytes;
}();
}  // namespace detail

}  // namespace shift_jis

template <shift_jis::Utf8Literal text>
constexpr const char* operator""_sjis() {
  return shift_jis::detail::shift_jis_bytes<text>.data();
}
