/*
 * Converts UTF-8 to UTF-16 one character at a time, removing each from the caller's view only
 * after its output is appended, so a stop leaves the view at the character that caused it.
 */
#include "host/windows/code_page_transcoder.h"

#include <windows.h>

#include "shift_jis/utf8.h"

std::unique_ptr<Transcoder> CodePageTranscoder::open_utf8_to_utf16() {
  return std::unique_ptr<Transcoder>(new CodePageTranscoder());
}

Transcoder::Stop CodePageTranscoder::convert_run(std::string_view& text, std::string& out) const {
  while (!text.empty()) {
    utf8::Character character = utf8::first_character(text);
    if (character.cut_off) return Stop::cut_off;
    if (character.length == 0) return Stop::invalid;
    wchar_t wide[4];
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(character.length),
                                     wide, 4);
    if (length <= 0) return Stop::invalid;
    // The length counts UTF-16 units: U+1F600 gives two, so four bytes.
    out.append(reinterpret_cast<const char*>(wide), static_cast<std::size_t>(length) * sizeof(wchar_t));
    text.remove_prefix(character.length);
  }
  return Stop::done;
}
