#include "console/fitted_lines.h"

#include <array>
#include <initializer_list>

#include "shift_jis/codec.h"
#include "shift_jis/columns.h"
#include "shift_jis/utf8.h"

namespace {
constexpr std::string_view name_indent = "  ";
constexpr std::string_view diagnostic_indent = "    ";

std::size_t character_at(std::string_view text, bool shift_jis) {
  std::size_t length = shift_jis ? shift_jis::character_length(text) : utf8::character_length(text);
  return length == 0 ? 1 : length;
}

// The particles that a name keeps at the end of its line, in both encodings.
constexpr std::array<std::string_view, 8> particles_utf8 = {"を", "が", "に", "は", "の", "で", "と", "へ"};
constexpr std::array<std::string_view, 8> particles_shift_jis = {"\x82\xF0", "\x82\xAA", "\x82\xC9", "\x82\xCD",
                                                                 "\x82\xCC", "\x82\xC5", "\x82\xC6", "\x82\xD6"};
// Punctuation that holds to the name: the opening before it, the closing after.
constexpr std::array<std::string_view, 3> openings_utf8 = {"（", "「", "("};
constexpr std::array<std::string_view, 3> openings_shift_jis = {"\x81\x69", "\x81\x75", "("};
constexpr std::array<std::string_view, 2> closings_utf8 = {"）", "」"};
constexpr std::array<std::string_view, 2> closings_shift_jis = {"\x81\x6A", "\x81\x76"};

// How much of the text before a name goes to the name's line: an opening
// bracket.
std::size_t opening_before(std::string_view before, bool shift_jis) {
  for (std::string_view opening : shift_jis ? openings_shift_jis : openings_utf8) {
    if (before.ends_with(opening)) return opening.size();
  }
  return 0;
}

template <std::size_t count>
std::size_t prefix_in(std::string_view text, const std::array<std::string_view, count>& choices) {
  for (std::string_view choice : choices) {
    if (text.starts_with(choice)) return choice.size();
  }
  return 0;
}

// How much of the text after a name stays on the name's line: ASCII and
// closing punctuation, then a space and a particle, or a particle.
std::size_t held_to_the_name(std::string_view after, bool shift_jis) {
  std::size_t held = 0;
  for (;;) {
    std::string_view rest = after.substr(held);
    std::size_t closing = prefix_in(rest, shift_jis ? closings_shift_jis : closings_utf8);
    if (closing == 0 && !rest.empty() && (rest[0] == ':' || rest[0] == ')' || rest[0] == ',' || rest[0] == ';')) {
      closing = 1;
    }
    if (closing == 0) break;
    held += closing;
  }
  std::string_view rest = after.substr(held);
  std::size_t space = rest.starts_with(' ') ? 1 : 0;
  std::size_t particle = prefix_in(rest.substr(space), shift_jis ? particles_shift_jis : particles_utf8);
  return particle != 0 ? held + space + particle : held;
}

std::string concatenated(std::initializer_list<std::string_view> pieces) {
  std::string whole;
  for (std::string_view piece : pieces) whole.append(piece);
  return whole;
}

std::string_view trimmed_end(std::string_view text) {
  while (text.ends_with(' ')) text.remove_suffix(1);
  return text;
}
std::string_view trimmed_start(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  return text;
}
}  // namespace

std::size_t columns_of(std::string_view line, bool shift_jis) {
  std::size_t columns = 0;
  while (!line.empty()) {
    std::size_t length = character_at(line, shift_jis);
    columns = line[0] == '\t' ? (columns / 8 + 1) * 8 : columns + character_columns(line.substr(0, length), shift_jis);
    line.remove_prefix(length);
  }
  return columns;
}

std::string with_name_fitted(std::string_view message, std::size_t at, std::string_view name, bool shift_jis,
                             std::size_t width) {
  std::size_t newline_before = at == 0 ? std::string_view::npos : message.rfind('\n', at - 1);
  std::size_t line_start = newline_before == std::string_view::npos ? 0 : newline_before + 1;
  std::size_t line_end = message.find('\n', at);
  if (line_end == std::string_view::npos) line_end = message.size();
  std::string_view before = message.substr(line_start, at - line_start);
  std::string_view after = message.substr(at, line_end - at);
  if (columns_of(concatenated({before, name, after}), shift_jis) <= width) {
    return concatenated({message.substr(0, at), name, message.substr(at)});
  }
  std::size_t held = held_to_the_name(after, shift_jis);
  std::size_t opening = opening_before(before, shift_jis);
  std::string_view rest = trimmed_start(after.substr(held));
  std::string_view head = trimmed_end(before.substr(0, before.size() - opening));
  if (head.empty() || columns_of(concatenated({before, name, after.substr(0, held)}), shift_jis) <= width) {
    // The line breaks after the name where the name fits beside what comes
    // before it; a name that starts its line (a command under its heading)
    // stays there, indent and all, rather than leave a line of spaces.
    return concatenated({message.substr(0, at), name, after.substr(0, held), rest.empty() ? "" : "\n",
                         rest.empty() ? "" : name_indent, rest, message.substr(line_end)});
  }
  return concatenated({message.substr(0, line_start), head, "\n",
                       name_indent, before.substr(before.size() - opening), name, after.substr(0, held),
                       rest.empty() ? "" : "\n", rest.empty() ? "" : name_indent, rest, message.substr(line_end)});
}

std::string fitted_diagnostic(std::string_view where, std::string_view message, bool shift_jis, std::size_t width) {
  std::string_view first_line = message.substr(0, message.find('\n'));
  if (columns_of(concatenated({where, " ", first_line}), shift_jis) <= width) {
    return concatenated({where, " ", message, "\n"});
  }
  std::string fitted = concatenated({where, "\n"});
  while (!message.empty()) {
    std::size_t newline = message.find('\n');
    fitted += concatenated({diagnostic_indent, message.substr(0, newline), "\n"});
    message.remove_prefix(newline == std::string_view::npos ? message.size() : newline + 1);
  }
  return fitted;
}
