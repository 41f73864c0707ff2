// Lines of tamiro's own texts within a terminal's 79 columns, whatever name
// goes into them: a line that a name would widen past them breaks after the
// name, with the punctuation and the particle that hold to it, and also
// before it only where the name does not fit beside what precedes it; and a
// diagnostic's text goes under its FILE:LINE: prefix where the two do not
// fit on one line. Texts in the user's encoding: UTF-8, or Shift_JIS.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t own_line_columns = 79;

// The columns a line takes on a terminal: a wide character two, a tab up to
// the next multiple of 8.
std::size_t columns_of(std::string_view line, bool shift_jis);

// `message` with `name` put in at byte `at`, each line within `width`
// where the name lets it.
std::string with_name_fitted(std::string_view message, std::size_t at, std::string_view name, bool shift_jis,
                             std::size_t width = own_line_columns);

// "WHERE: MESSAGE\n", or WHERE on a line of its own and the message's lines
// indented under it where the first line would not fit.
std::string fitted_diagnostic(std::string_view where, std::string_view message, bool shift_jis,
                              std::size_t width = own_line_columns);
