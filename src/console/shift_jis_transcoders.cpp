#include "console/shift_jis_transcoders.h"

#include <cstdint>
#include <cstring>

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

// Shift_JIS characters as they are, up to the first bytes that are none.
class ShiftJisAsShown final : public Transcoder {
 public:
  ShiftJisAsShown() : Transcoder("?", geta_in_shift_jis) {}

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
      out.append(text.data(), character.length);
      text.remove_prefix(character.length);
    }
    return Stop::done;
  }
};

}  // namespace

std::unique_ptr<Transcoder> open_shift_jis_as_shown() { return std::make_unique<ShiftJisAsShown>(); }

std::unique_ptr<Transcoder> open_shift_jis_to_utf8() {
  return std::make_unique<FromShiftJis>("?", geta_in_utf8, append_utf8, true);
}

std::unique_ptr<Transcoder> open_utf8_to_shift_jis() { return std::make_unique<Utf8ToShiftJis>(); }

std::unique_ptr<Transcoder> open_shift_jis_to_utf16() {
  return std::make_unique<FromShiftJis>(std::string("?\0", 2), std::string(geta_in_utf16, 2), append_utf16, false);
}
