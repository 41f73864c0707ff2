// Converts a UTF-8 text file to code page 932 with the Windows API, as a
// Windows program that saves "ANSI" text does: code_page_932 IN OUT. Ends
// with status 1, writing nothing, when a character has no code there.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {
std::wstring wide_of(const std::string& utf8) {
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::wstring wide = wide_of(text.str());
  if (wide.empty() && !text.str().empty()) return 1;
  int length = static_cast<int>(wide.size());
  BOOL substituted = FALSE;
  int size = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, nullptr, &substituted);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), length, out.data(), size, nullptr, &substituted);
  if (substituted) return 1;
  std::ofstream(argv[2], std::ios::binary) << out;
  return 0;
}
