// Windows names reach the portable code as WTF-8 and go back to UTF-16 whole.
#include "host/wtf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Wtf8, RoundTripsEveryKindOfName) {
  for (std::wstring name : {std::wstring(L"C:\\dos\\kx\\KX.EXE"), std::wstring(L"C:\\\u65e5\u672c\u8a9e\\kx.exe"),
                            std::wstring{L'a', static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00), L'b'},
                            std::wstring{static_cast<wchar_t>(0xD800), L'x'},    // an unpaired high surrogate
                            std::wstring{L'x', static_cast<wchar_t>(0xDC00)}}) {  // an unpaired low surrogate
    EXPECT_EQ(from_wtf8(to_wtf8(name)), name);
  }
}

TEST(Wtf8, IsUtf8WherePossible) {
  EXPECT_EQ(to_wtf8(L"kx.exe"), "kx.exe");
  EXPECT_EQ(to_wtf8(L"\u65e5"), "\xE6\x97\xA5");
  EXPECT_EQ(to_wtf8(std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(to_wtf8(std::wstring{static_cast<wchar_t>(0xD800)}), "\xED\xA0\x80");
}

}  // namespace

