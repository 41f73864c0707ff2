#include "host/windows/code_page_transcoder.h"

#include <windows.h>

#include "console/shift_jis.h"

namespace {

// The length of the character that starts the text in the source set; 0 for
// a byte that starts no character.
std::size_t character_length(CodePage from, unsigned char lead) {
  if (from == CodePage::shift_jis) return shift_jis::is_gap(lead) ? 0 : shift_jis::is_lead(lead) ? 2 : 1;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// One character to UTF-16; empty when it has no form there.
std::wstring to_wide(CodePage from, std::string_view character) {
  wchar_t wide[4];
  int length = MultiByteToWideChar(static_cast<UINT>(from), MB_ERR_INVALID_CHARS, character.data(),
                                   static_cast<int>(character.size()), wide, 4);
  return std::wstring(wide, static_cast<std::size_t>(length > 0 ? length : 0));
}

// UTF-16 to the target set; false when a character has no form there.
bool from_wide(CodePage to, const std::wstring& wide, std::string& out) {
  if (to == CodePage::utf16) {
    out.append(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
    return true;
  }
  char bytes[16];
  BOOL used_default = FALSE;
  bool shift_jis = to == CodePage::shift_jis;
  int length = WideCharToMultiByte(static_cast<UINT>(to), shift_jis ? WC_NO_BEST_FIT_CHARS : 0, wide.data(),
                                   static_cast<int>(wide.size()), bytes, sizeof bytes, nullptr,
                                   shift_jis ? &used_default : nullptr);
  if (length <= 0 || used_default) return false;
  out.append(bytes, static_cast<std::size_t>(length));
  return true;
}

std::string mark_in(CodePage to, const wchar_t* mark, const char* fallback) {
  std::string out;
  return from_wide(to, mark, out) ? out : std::string(fallback);
}

}  // namespace

std::unique_ptr<Transcoder> CodePageTranscoder::open(CodePage to, CodePage from) {
  return std::unique_ptr<Transcoder>(
      new CodePageTranscoder(to, from, mark_in(to, L"?", "?"), mark_in(to, L"\u3013", "??")));
}

Transcoder::Stop CodePageTranscoder::convert_run(std::string_view& text, std::string& out) const {
  while (!text.empty()) {
    std::size_t length = character_length(from_, static_cast<unsigned char>(text[0]));
    if (length == 0) return Stop::invalid;
    if (length > text.size()) return Stop::cut_off;
    std::wstring wide = to_wide(from_, text.substr(0, length));
    if (wide.empty() || !from_wide(to_, wide, out)) return Stop::invalid;
    text.remove_prefix(length);
  }
  return Stop::done;
}
