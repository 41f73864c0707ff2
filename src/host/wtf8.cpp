#include "host/wtf8.h"

#include "shift_jis/utf8.h"

namespace {

void append_utf16(std::wstring& out, char32_t point) {
  if (point < 0x10000) {
    out += static_cast<wchar_t>(point);
    return;
  }
  point -= 0x10000;
  out += static_cast<wchar_t>(0xD800 + (point >> 10));
  out += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
}

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The length of the sequence a lead byte starts; 0 for a byte that starts none.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string to_wtf8(std::wstring_view wide) {
  std::string out;
  for (std::size_t at = 0; at < wide.size(); ++at) {
    char32_t unit = static_cast<char16_t>(wide[at]);
    if (is_high_surrogate(unit) && at + 1 < wide.size() && is_low_surrogate(static_cast<char16_t>(wide[at + 1]))) {
      char32_t low = static_cast<char16_t>(wide[++at]);
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    char bytes[4];
    out.append(bytes, utf8::encode_wtf8(unit, bytes));
  }
  return out;
}

// A byte that starts no sequence, or a sequence cut short, stands for itself
// as U+FFFD: the text came from a UTF-16 name, so this never happens there.
std::wstring from_wtf8(std::string_view bytes) {
  std::wstring out;
  for (std::size_t at = 0; at < bytes.size();) {
    auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = sequence_length(lead);
    if (length == 0 || at + length > bytes.size()) {
      out += L'\uFFFD';
      ++at;
      continue;
    }
    char32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) point = point << 6 | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
    append_utf16(out, point);
    at += length;
  }
  return out;
}
