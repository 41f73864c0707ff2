// UTF-16 names as bytes and back, losslessly: WTF-8 is UTF-8 that also
// carries an unpaired surrogate, which Windows names may hold. Pure code,
// shared by the hosts whose command line and names are UTF-16.
#pragma once

#include <string>
#include <string_view>

std::string to_wtf8(std::wstring_view wide);
std::wstring from_wtf8(std::string_view bytes);
