// Lines within a terminal's 79 columns, by one rule for every line the
// program breaks: a head and what follows it share a line where they fit,
// else what follows goes under the head, indented. What differs between the
// dialogue and tamiro's own texts is a parameter: the indent (the dialogue's
// two tabs, the own texts' spaces), the width, and the encoding the columns
// are counted in (the dialogue's Shift_JIS; the user's UTF-8 or Shift_JIS).
//
// On it, tamiro's own texts: a line that a name would widen past the width
// breaks after the name, with the punctuation and the particle that hold to
// it, and also before it only where the name does not fit beside what
// precedes it; and a diagnostic's text goes under its FILE:LINE: prefix
// where the two do not fit on one line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shift_jis/columns.h"

// The last column a character may take before a terminal of 80 wraps.
inline constexpr std::size_t own_line_columns = 79;

struct LineFit {
  std::string_view indent;  // before each line that goes under its head
  bool shift_jis;           // the columns counted in Shift_JIS, else UTF-8
  std::size_t width = own_line_columns;
};

// Whether a line takes at most the width's columns.
bool fits(std::string_view line, const LineFit& fit);

// `head`, `between` and the first of `lines` on one line where they fit,
// the other lines after it as they are; else `head` alone, then each of
// `lines` on a line of its own, indented. No newline at the end.
std::string beside_or_under(std::string_view head, std::string_view between,
                            const std::vector<std::string_view>& lines, const LineFit& fit);

// `message` with `name` put in at byte `at`, each line within `width`
// where the name lets it; a broken line's continuation is indented by two.
std::string with_name_fitted(std::string_view message, std::size_t at, std::string_view name, bool shift_jis,
                             std::size_t width = own_line_columns);

// "WHERE: MESSAGE\n", or WHERE on a line of its own and the message's lines
// indented by four under it where the first line would not fit.
std::string fitted_diagnostic(std::string_view where, std::string_view message, bool shift_jis,
                              std::size_t width = own_line_columns);
