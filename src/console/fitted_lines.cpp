#include "console/fitted_lines.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace {
constexpr std::string_view name_indent = "  ";
constexpr std::string_view diagnostic_indent = "    ";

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

std::size_t spaces_at_start(std::string_view text) {
  std::size_t spaces = 0;
  while (spaces < text.size() && text[spaces] == ' ') ++spaces;
  return spaces;
}

// A name's line, cut where it may break: before the name, its head, the
// spaces after the head and an opening bracket; after it, what holds to it,
// spaces, and the rest.
struct NameLine {
  std::string_view head, spaces_before, opening, held, spaces_after, rest;
};

NameLine cut_around(std::string_view before, std::string_view after, bool shift_jis) {
  NameLine cut;
  cut.opening = before.substr(before.size() - opening_before(before, shift_jis));
  cut.head = trimmed_end(before.substr(0, before.size() - cut.opening.size()));
  cut.spaces_before = before.substr(cut.head.size(), before.size() - cut.opening.size() - cut.head.size());
  cut.held = after.substr(0, held_to_the_name(after, shift_jis));
  cut.spaces_after = after.substr(cut.held.size(), spaces_at_start(after.substr(cut.held.size())));
  cut.rest = after.substr(cut.held.size() + cut.spaces_after.size());
  return cut;
}

// The lines of a text, each without its newline; a newline at the end
// starts no line of its own.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t newline = text.find('\n');
    lines.push_back(text.substr(0, newline));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
  }
  return lines;
}
}  // namespace

bool fits(std::string_view line, const LineFit& fit) { return columns_of(line, fit.shift_jis) <= fit.width; }

std::string beside_or_under(std::string_view head, std::string_view between,
                            const std::vector<std::string_view>& lines, const LineFit& fit) {
  std::string fitted = concatenated({head, between, lines.empty() ? std::string_view() : lines.front()});
  bool beside = fits(fitted, fit);
  if (!beside) fitted = head;
  for (std::size_t index = beside ? 1 : 0; index < lines.size(); ++index) {
    fitted += concatenated({"\n", beside ? "" : fit.indent, lines[index]});
  }
  return fitted;
}

std::string with_name_fitted(std::string_view message, std::size_t at, std::string_view name, bool shift_jis,
                             std::size_t width) {
  const LineFit fit{name_indent, shift_jis, width};
  std::size_t newline_before = at == 0 ? std::string_view::npos : message.rfind('\n', at - 1);
  std::size_t line_start = newline_before == std::string_view::npos ? 0 : newline_before + 1;
  std::size_t line_end = message.find('\n', at);
  if (line_end == std::string_view::npos) line_end = message.size();
  std::string_view before = message.substr(line_start, at - line_start);
  NameLine cut = cut_around(before, message.substr(at, line_end - at), shift_jis);
  std::string name_line = concatenated({before, name, cut.held});
  std::vector<std::string_view> rest;
  if (!cut.rest.empty()) rest.push_back(cut.rest);
  std::string fitted;
  if (cut.head.empty() || fits(name_line, fit)) {
    // The line breaks after the name where the name fits beside what comes
    // before it; a name that starts its line (a command under its heading)
    // stays there, indent and all, rather than leave a line of spaces.
    fitted = beside_or_under(name_line, cut.spaces_after, rest, fit);
  } else {
    std::string name_alone = concatenated({cut.opening, name, cut.held});
    rest.insert(rest.begin(), name_alone);
    fitted = beside_or_under(cut.head, cut.spaces_before, rest, fit);
  }
  return concatenated({message.substr(0, line_start), fitted, message.substr(line_end)});
}

std::string fitted_diagnostic(std::string_view where, std::string_view message, bool shift_jis, std::size_t width) {
  return beside_or_under(where, " ", lines_of(message), {diagnostic_indent, shift_jis, width}) + "\n";
}
