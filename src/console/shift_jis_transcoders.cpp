#include "console/shift_jis_transcoders.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "shift_jis/codec.h"
#include "shift_jis/utf8.h"

namespace {

// The geta mark U+3013 for a code without a character.
constexpr char geta_in_utf8[] = "\xE3\x80\x93";
constexpr char geta_in_shift_jis[] = "\x81\xAC";
constexpr char geta_in_utf16[] = "\x13\x30";

void append_utf16(char32_t code_point, std::string& out) {
  auto unit = [&out](char32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
  };
  if (code_point < 0x10000) {
    unit(code_point);
    return;
  }
  code_point -= 0x10000;
  unit(0xD800 + (code_point >> 10));
  unit(0xDC00 + (code_point & 0x3FF));
}

void append_utf8(char32_t code_point, std::string& out) {
  char bytes[4];
  out.append(bytes, utf8::encode(code_point, bytes));
}

// The leading bytes of a text that are ASCII, looked at eight at a time.
std::size_t ascii_run(std::string_view text) {
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  std::size_t length = 0;
  for (std::uint64_t eight = 0; length + sizeof eight <= text.size(); length += sizeof eight) {
    std::memcpy(&eight, text.data() + length, sizeof eight);
    if ((eight & high_bits) != 0) break;
  }
  while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80) ++length;
  return length;
}

// The high bit of each of the eight bytes that a terminal does not take as
// it is: a byte with its high bit set, DEL, or below the space but for tab
// and newline. Each byte is judged by itself (no carry crosses into the
// next), so every mark is exact.
std::uint64_t not_shown_as_is(std::uint64_t eight) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t high_bits = ones * 0x80;
  constexpr std::uint64_t low_bits = ones * 0x7F;
  std::uint64_t low = eight & low_bits;
  std::uint64_t below_space = ~(low + ones * (0x80 - 0x20));  // high bit set below 0x20
  std::uint64_t del = low + ones;                            // high bit set at 0x7F alone
  std::uint64_t stops = (eight | below_space | del) & high_bits;
  if (stops == 0) return 0;  // printable ASCII alone, the most of a listing
  std::uint64_t not_tab = (low ^ ones * '\t') + low_bits;  // high bit clear at a tab alone
  std::uint64_t not_newline = (low ^ ones * '\n') + low_bits;
  return (eight | (below_space & not_tab & not_newline) | del) & high_bits;
}

// The count of bytes before the first one that a mask marks.
std::size_t bytes_before(std::uint64_t marks) {
  int bits = std::endian::native == std::endian::little ? std::countr_zero(marks) : std::countl_zero(marks);
  return static_cast<std::size_t>(bits) / 8;
}

#if defined(__GNUC__)
// Sixteen bytes in one vector register where the compiler has them (GCC and
// clang, SSE2 on any x86-64, NEON on arm64): half the steps of words.
using Sixteen = unsigned char __attribute__((vector_size(16)));

// 0xFF in each of the sixteen bytes that a terminal does not take as it is,
// as not_shown_as_is judges them; 0 elsewhere.
Sixteen not_shown_as_is(Sixteen bytes) {
  const Sixteen space = Sixteen{} + 0x20;
  const Sixteen printable_span = Sixteen{} + (0x7F - 0x20);  // space to tilde
  auto printable = (bytes - space) < printable_span;  // below the space wraps round, high
  auto shown = printable | (bytes == '\t') | (bytes == '\n');
  return reinterpret_cast<Sixteen>(~shown);
}
#endif

// How many leading bytes of `from` a terminal takes as they are, at most
// `available` rounded down to whole words: copied to `to` a word or two at a
// time, the bytes past that count along with them.
std::size_t copy_shown_as_is(const char* from, char* to, std::size_t available) {
  std::size_t done = 0;
#if defined(__GNUC__)
  for (; done + sizeof(Sixteen) <= available; done += sizeof(Sixteen)) {
    Sixteen bytes;
    std::memcpy(&bytes, from + done, sizeof bytes);
    std::memcpy(to + done, &bytes, sizeof bytes);
    std::uint64_t stops[2];
    static_assert(sizeof stops == sizeof(Sixteen));
    Sixteen marks = not_shown_as_is(bytes);
    std::memcpy(stops, &marks, sizeof stops);
    if ((stops[0] | stops[1]) != 0) return done + (stops[0] != 0 ? bytes_before(stops[0]) : 8 + bytes_before(stops[1]));
  }
#endif
  for (; done + sizeof(std::uint64_t) <= available; done += sizeof(std::uint64_t)) {
    std::uint64_t eight;
    std::memcpy(&eight, from + done, sizeof eight);
    std::memcpy(to + done, &eight, sizeof eight);
    if (std::uint64_t stops = not_shown_as_is(eight); stops != 0) return done + bytes_before(stops);
  }
  return done;
}

// A character of the BMP but a surrogate, as its two or three bytes of UTF-8
// (a double-byte code's character is never ASCII).
char* put_bmp_utf8(char16_t code_point, char* out) {
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | code_point >> 6);
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return out + 2;
  }
  out[0] = static_cast<char>(0xE0 | code_point >> 12);
  out[1] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
  out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
  return out + 3;
}

// Each byte's part in a double-byte code, looked up rather than compared
// range by range: a listing shows two such characters a line.
constexpr std::uint8_t lead_part = 1;
constexpr std::uint8_t trail_part = 2;
constexpr std::array<std::uint8_t, 256> pair_parts = [] {
  std::array<std::uint8_t, 256> parts{};
  for (int byte = 0; byte < 256; ++byte) {
    parts[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>((shift_jis::is_lead(byte) ? lead_part : 0) |
                                                                      (shift_jis::is_trail(byte) ? trail_part : 0));
  }
  return parts;
}();

// True when the text at `at` starts with a lead byte and a trail byte.
bool is_pair(const char* at, const char* end) {
  return end - at >= 2 && (pair_parts[static_cast<unsigned char>(at[0])] & lead_part) != 0 &&
         (pair_parts[static_cast<unsigned char>(at[1])] & trail_part) != 0;
}

char* put(char* out, const std::string& mark) {
  std::memcpy(out, mark.data(), mark.size());
  return out + mark.size();
}

// Shift_JIS to a Unicode form, one character at a time, and where the form
// writes ASCII as itself (UTF-8) a run of ASCII at once: most of what is
// shown is ASCII, and a character at a time costs several times as much.
class FromShiftJis final : public Transcoder {
 public:
  using Append = void (*)(char32_t, std::string&);
  FromShiftJis(std::string undecodable_mark, std::string unmapped_mark, Append append, bool ascii_as_is)
      : Transcoder(std::move(undecodable_mark), std::move(unmapped_mark)), append_(append), ascii_as_is_(ascii_as_is) {}

 private:
  Stop convert_run(std::string_view& text, std::string& out) const override {
    out.reserve(out.size() + text.size() + text.size() / 2);  // what a double-byte text takes
    while (!text.empty()) {
      if (ascii_as_is_) {
        std::size_t ascii = ascii_run(text);
        out.append(text.data(), ascii);
        text.remove_prefix(ascii);
        if (text.empty()) break;
      }
      shift_jis::Character character = shift_jis::first_character(text);
      if (character.cut_off) return Stop::cut_off;
      std::optional<char32_t> code_point = character.length == 0 ? std::nullopt : shift_jis::decode(character.code);
      if (!code_point) return Stop::invalid;
      append_(*code_point, out);
      text.remove_prefix(character.length);
    }
    return Stop::done;
  }

  // In one pass, into a buffer: printable ASCII goes over eight bytes at a
  // time, and a listing is mostly that; the rest a byte or a character at a
  // time, each control but tab and newline as "?".
  std::optional<std::size_t> show(std::string_view& text, char* out, std::size_t room) const override {
    if (!ascii_as_is_) return std::nullopt;
    const char* at = text.data();
    const char* const end = at + text.size();
    char* put_at = out;
    char* const room_end = out + room;
    while (at < end && room_end - put_at >= static_cast<std::ptrdiff_t>(shown_room_per_byte)) {
      // Whole words while the text and the room hold one, and the next byte
      // still finds its room behind it.
      std::size_t room_for_words = static_cast<std::size_t>(room_end - put_at) - shown_room_per_byte;
      std::size_t as_is = copy_shown_as_is(at, put_at, std::min(static_cast<std::size_t>(end - at), room_for_words));
      at += as_is;
      put_at += as_is;
      if (at == end) break;
      // A byte that stopped the words, or one behind them.
      auto byte = static_cast<unsigned char>(*at);
      if (byte < 0x80) {
        *put_at++ = shift_jis::is_control(byte) && byte != '\t' && byte != '\n' ? '?' : static_cast<char>(byte);
        ++at;
        continue;
      }
      if (is_pair(at, end)) {
        // The common case, double-byte characters: straight from the table,
        // as many as follow each other.
        do {
          char16_t code_point =
              shift_jis::decode_pair(static_cast<unsigned char>(at[0]), static_cast<unsigned char>(at[1]));
          put_at = code_point != 0 ? put_bmp_utf8(code_point, put_at) : put(put_at, unmapped_mark());
          at += 2;
        } while (room_end - put_at >= static_cast<std::ptrdiff_t>(shown_room_per_byte) && is_pair(at, end));
        continue;
      }
      std::string_view rest(at, static_cast<std::size_t>(end - at));
      shift_jis::Character character = shift_jis::first_character(rest);
      std::optional<char32_t> code_point =
          character.length == 0 ? std::nullopt : shift_jis::decode(character.code);
      std::size_t written = code_point ? utf8::encode(*code_point, put_at) : 0;
      if (written != 0) {
        put_at += written;
        at += character.length;
        continue;
      }
      bool double_byte = !character.cut_off && rest.size() >= 2 && shift_jis::is_lead(byte) &&
                         shift_jis::is_trail(static_cast<unsigned char>(rest[1]));
      put_at = put(put_at, double_byte ? unmapped_mark() : undecodable_mark());
      at += double_byte ? 2 : 1;
    }
    text.remove_prefix(static_cast<std::size_t>(at - text.data()));
    return static_cast<std::size_t>(put_at - out);
  }

  Append append_;
  bool ascii_as_is_;
};

// UTF-8 to each character's canonical Shift_JIS code.
class Utf8ToShiftJis final : public Transcoder {
 public:
  Utf8ToShiftJis() : Transcoder("?", geta_in_shift_jis) {}

 private:
  Stop convert_run(std::string_view& text, std::string& out) const override {
    while (!text.empty()) {
      utf8::Character character = utf8::first_character(text);
      if (character.cut_off) return Stop::cut_off;
      std::optional<int> code = character.length == 0 ? std::nullopt : shift_jis::encode(character.code_point);
      if (!code) return Stop::invalid;
      char bytes[2];
      out.append(bytes, shift_jis::put(*code, bytes));
      text.remove_prefix(character.length);
    }
    return Stop::done;
  }
};

// Shift_JIS characters as they are, up to the first bytes that are none; or,
// for a terminal of ASCII alone, each byte of a character beyond ASCII a "?".
class ShiftJisAsShown final : public Transcoder {
 public:
  enum class Characters { as_they_are, masked };
  explicit ShiftJisAsShown(Characters characters)
      : Transcoder("?", characters == Characters::masked ? "??" : geta_in_shift_jis), characters_(characters) {}

 private:
  Stop convert_run(std::string_view& text, std::string& out) const override {
    while (!text.empty()) {
      std::size_t ascii = ascii_run(text);
      out.append(text.data(), ascii);
      text.remove_prefix(ascii);
      if (text.empty()) break;
      shift_jis::Character character = shift_jis::first_character(text);
      if (character.cut_off) return Stop::cut_off;
      if (character.length == 0 || !shift_jis::decode(character.code)) return Stop::invalid;
      if (characters_ == Characters::masked) {
        out.append(character.length, '?');
      } else {
        out.append(text.data(), character.length);
      }
      text.remove_prefix(character.length);
    }
    return Stop::done;
  }

  Characters characters_;
};

}  // namespace

std::unique_ptr<Transcoder> open_shift_jis_to_ascii() {
  return std::make_unique<ShiftJisAsShown>(ShiftJisAsShown::Characters::masked);
}

std::unique_ptr<Transcoder> open_shift_jis_as_shown() {
  return std::make_unique<ShiftJisAsShown>(ShiftJisAsShown::Characters::as_they_are);
}

std::unique_ptr<Transcoder> open_shift_jis_to_utf8() {
  return std::make_unique<FromShiftJis>("?", geta_in_utf8, append_utf8, true);
}

std::unique_ptr<Transcoder> open_utf8_to_shift_jis() { return std::make_unique<Utf8ToShiftJis>(); }

std::unique_ptr<Transcoder> open_shift_jis_to_utf16() {
  return std::make_unique<FromShiftJis>(std::string("?\0", 2), std::string(geta_in_utf16, 2), append_utf16, false);
}
