// How the user's locale is read from the environment, the same on every
// host that has the POSIX variables: the host gives only the lookup.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A variable's value, or null when it is not set.
using VariableLookup = std::function<const char*(const char* name)>;

// The locale of a category: the first of LC_ALL, the category's own
// variable and LANG that is set and not empty; empty when none is.
std::string_view locale_of(const VariableLookup& variable, const char* category);

// True when a locale name says Japanese (ja, ja_JP.UTF-8, ja_JP.SJIS).
bool japanese_locale(std::string_view locale);

// True when a locale's codeset is the C and POSIX locales' ASCII, whatever
// the libc names it (glibc's ANSI_X3.4-1968, musl's ASCII, US-ASCII on macOS
// and the BSDs), or none at all. The terminal then counts as UTF-8, which
// the terminals that run those locales take and of which ASCII is a part.
bool is_c_locale_codeset(std::string_view codeset);

// The codeset a host gives for the user's locale of LC_CTYPE; none where
// the host cannot load that locale.
using HostCodeset = std::function<std::optional<std::string>()>;

// The terminal's character set from the locale's name first, whatever the
// host makes of it (musl takes any name, and glibc fails on a locale that is
// not generated, which would leave its C locale): the codeset the name
// gives, or the name itself where it is a bare codeset (UTF-8, as macOS
// sends over ssh). A name without one asks the host; where the host cannot
// load it, ja_JP and japanese mean EUC-JP, as glibc's locale.alias has them,
// and any other name UTF-8. Shift_JIS gives "CP932", the C locale's ASCII
// "UTF-8".
std::string terminal_charset_of(std::string_view locale, const HostCodeset& host_codeset);
