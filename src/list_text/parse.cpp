#include "list_text/parse.h"

#include <algorithm>
#include <optional>

#include "list_text/characters.h"
#include "shift_jis/charset_names.h"
#include "shift_jis/codec.h"
#include "target/config_block.h"

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
constexpr std::string_view utf16_le_bom = "\xFF\xFE";
constexpr std::string_view utf16_be_bom = "\xFE\xFF";
constexpr std::string_view encoding_line = "# tamiro: encoding ";

struct DecodedText {
  std::string body;
  TextEncoding encoding = TextEncoding::utf8;
  bool valid = true;
  bool said = true;  // a BOM or the first line named the encoding
  std::string_view read_as = "UTF-8";
};

// The text without its BOM, in UTF-8 or Shift_JIS.
DecodedText decode(std::string_view text) {
  if (text.starts_with(utf8_bom)) return {std::string(text.substr(utf8_bom.size())), TextEncoding::utf8};
  for (bool big_endian : {false, true}) {
    if (!text.starts_with(big_endian ? utf16_be_bom : utf16_le_bom)) continue;
    std::optional<std::string> utf8 = utf16_to_utf8(text.substr(2), big_endian);
    if (!utf8) return {{}, TextEncoding::utf8, false, true, "UTF-16"};
    return {*utf8, TextEncoding::utf8, true, true, "UTF-16"};
  }
  std::string_view rest = text;
  std::string_view first = next_line(rest);
  bool said = first.starts_with(encoding_line);
  bool shift_jis = said && is_shift_jis_charset(first.substr(encoding_line.size()));
  return {std::string(text), shift_jis ? TextEncoding::shift_jis : TextEncoding::utf8, true, said,
          shift_jis ? "Shift_JIS" : "UTF-8"};
}

// A field read back into Shift_JIS bytes; empty after the line's problem.
class FieldReader {
 public:
  // `said`: the text named its encoding (a BOM, or the first line);
  // `checked`: it has a check line, so it is a dump, and a dump never
  // writes U+00A5 or U+203E (5C is \\, 7E is ~): they can only come from
  // a Shift_JIS table of JIS X 0201, or from a Mac's yen key.
  FieldReader(TextEncoding encoding, bool said, bool checked, const CharacterCodec& codec)
      : encoding_(encoding), encoding_said_(said), dumped_(checked), codec_(codec) {}

  std::optional<std::string> read(std::string_view field, std::optional<ListError>& problem) const {
    if (field == "\\e") return std::string();
    // An editor may trim a space at either end; the dump writes one as \s.
    bool space_at_an_end = field.starts_with(' ') || field.ends_with(' ');
    std::string out;
    while (!field.empty()) {
      std::size_t length = character_length(field, encoding_);
      if (length == 0) {
        problem = encoding_ == TextEncoding::utf8 && !encoding_said_ ? ListError::invalid_utf8 : ListError::invalid_encoding;
        return std::nullopt;
      }
      std::string_view character = field.substr(0, length);
      field.remove_prefix(length);
      if (character == "\\") {
        if (!read_escape(field, out, problem)) return std::nullopt;
      } else if (!append_character(character, out, problem)) {
        return std::nullopt;
      }
    }
    if (space_at_an_end) {
      problem = ListError::space_at_an_end;
      return std::nullopt;
    }
    return out;
  }

 private:
  // Notes the problem; false, for the caller to return.
  static bool fail(std::optional<ListError>& problem, ListError error) {
    problem = error;
    return false;
  }

  bool read_escape(std::string_view& field, std::string& out, std::optional<ListError>& problem) const {
    if (field.empty()) return fail(problem, ListError::bad_escape);
    char kind = field[0];
    field.remove_prefix(1);
    switch (kind) {
      case '\\': out += '\\'; return true;
      case 't': out += '\t'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 's': out += ' '; return true;
      case 'x': return read_hex(field, out, problem);
      default: return fail(problem, ListError::bad_escape);
    }
  }

  static int hex_value(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
  }

  static bool read_hex(std::string_view& field, std::string& out, std::optional<ListError>& problem) {
    if (field.size() < 2 || hex_value(field[0]) < 0 || hex_value(field[1]) < 0) {
      return fail(problem, ListError::bad_escape);
    }
    int byte = hex_value(field[0]) * 16 + hex_value(field[1]);
    field.remove_prefix(2);
    if (byte == 0) return fail(problem, ListError::nul_escape);
    out += static_cast<char>(byte);
    return true;
  }

  bool append_character(std::string_view character, std::string& out, std::optional<ListError>& problem) const {
    if (character.size() == 1) {
      auto byte = static_cast<unsigned char>(character[0]);
      if (shift_jis::is_control(byte)) return fail(problem, ListError::control_character);
      if (byte < 0x80) {
        out += character;
        return true;
      }
    }
    // Each character is stored as its canonical code, whichever code a
    // converter wrote for it.
    if (encoding_ == TextEncoding::shift_jis) {
      std::optional<std::string> canonical = codec_.canonical(character);
      if (!canonical) return fail(problem, ListError::invalid_encoding);
      out += *canonical;
      return true;
    }
    if (dumped_ && character == "\u00A5") return fail(problem, ListError::yen_sign);
    if (dumped_ && character == "\u203E") return fail(problem, ListError::overline);
    std::optional<std::string> sjis = codec_.to_shift_jis(character);
    if (!sjis) return fail(problem, ListError::no_shift_jis_form);
    out += *sjis;
    return true;
  }

  TextEncoding encoding_;
  bool encoding_said_;
  bool dumped_;
  const CharacterCodec& codec_;
};

// `Nickname`, ` nickname`, `nickname ` and the like: the nickname line,
// written wrongly; a keyword one or two letters from it too.
bool nickname_written_wrongly(std::string_view keyword) {
  while (keyword.starts_with(' ')) keyword.remove_prefix(1);
  while (keyword.ends_with(' ')) keyword.remove_suffix(1);
  // A full-width space (UTF-8 or Shift_JIS) where the tab should be.
  for (std::string_view wide_space : {std::string_view("\xE3\x80\x80"), std::string_view("\x81\x40")}) {
    std::size_t at = keyword.find(wide_space);
    if (at != std::string_view::npos) keyword = keyword.substr(0, at);
  }
  std::string lower;
  for (char c : keyword) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  constexpr std::string_view wanted = "nickname";
  if (lower.size() + 2 < wanted.size() || lower.size() > wanted.size() + 2) return false;
  // Edit distance, by one row at a time.
  std::vector<std::size_t> row(wanted.size() + 1);
  for (std::size_t j = 0; j <= wanted.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= lower.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= wanted.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower[i - 1] == wanted[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[wanted.size()] <= 2;
}

std::vector<std::string_view> split(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    std::size_t next = line.find(separator, at);
    fields.push_back(line.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) return fields;
    at = next + 1;
  }
}

// Reads the lines into a list, noting each line's problem.
class ListReader {
 public:
  ListReader(const DefinitionList& held, int capacity, const FieldReader& fields)
      : held_(held), capacity_(capacity), fields_(fields) {}

  void read_line(std::string_view line, int number) {
    if (line.empty() || line.starts_with('#')) return;
    std::vector<std::string_view> parts = split(line, '\t');
    std::string_view keyword = parts.front();
    if (keyword != "nickname" && keyword != "definition") {
      bool spaced = parts.size() == 1 && (line.starts_with("nickname ") || line.starts_with("definition "));
      bool nickname = !spaced && nickname_written_wrongly(keyword);
      // One cause, one message: the nickname line is there, written wrongly.
      if ((nickname || (spaced && line.starts_with("nickname "))) && nickname_line_ == 0) nickname_line_ = number;
      if (nickname) return note(number, ListError::nickname_misspelled);
      return note(number, spaced ? ListError::spaces_for_tab : ListError::unknown_keyword);
    }
    // A nickname line counts as one, whatever is wrong with its field.
    if (keyword == "nickname") {
      if (nickname_line_ != 0) return note(number, ListError::second_nickname);
      nickname_line_ = number;
    }
    std::size_t wanted = keyword == "nickname" ? 2 : 3;
    if (parts.size() != wanted) {
      return note(number, parts.size() < wanted ? ListError::missing_field : ListError::extra_field);
    }
    std::vector<std::string> texts;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      std::optional<ListError> problem;
      std::optional<std::string> text = fields_.read(parts[i], problem);
      if (!text) return note(number, *problem);
      texts.push_back(std::move(*text));
    }
    if (keyword == "nickname") return take_nickname(std::move(texts[0]), number);
    take_definition({std::move(texts[0]), std::move(texts[1])}, number);
  }

  ParsedList finish() {
    if (nickname_line_ == 0) note(0, ListError::no_nickname);
    return {std::move(list_), std::move(problems_), {}, TextEncoding::utf8};
  }

 private:
  void note(int line, ListError error) { problems_.push_back({line, error}); }

  void take_nickname(std::string nickname, int number) {
    if (nickname != held_.nickname) {
      if (nickname.empty()) note(number, ListError::empty_nickname);
      if (nickname.size() > layout::nickname_max) note(number, ListError::nickname_too_long);
    }
    list_.nickname = std::move(nickname);
  }

  void take_definition(Definition definition, int number) {
    std::size_t slot = list_.definitions.size();
    if (static_cast<int>(slot) == capacity_) note(number, ListError::too_many_definitions);
    const Definition* before = slot < held_.definitions.size() ? &held_.definitions[slot] : nullptr;
    if ((!before || definition.conference_name != before->conference_name) &&
        definition.conference_name.size() > layout::conference_name_max) {
      note(number, ListError::conference_name_too_long);
    }
    if ((!before || definition.file_name != before->file_name) && definition.file_name.size() > layout::file_name_max) {
      note(number, ListError::file_name_too_long);
    }
    list_.definitions.push_back(std::move(definition));
  }

  const DefinitionList& held_;
  int capacity_;
  const FieldReader& fields_;
  DefinitionList list_;
  std::vector<ListProblem> problems_;
  int nickname_line_ = 0;
};

// The check line and its number, where the text has one.
std::optional<std::pair<std::string_view, int>> check_line_of(std::string_view body) {
  std::string_view rest = body;
  for (int number = 1; !rest.empty(); ++number) {
    std::string_view line = next_line(rest);
    if (line.starts_with(check_line_head)) return std::pair{line.substr(check_line_head.size()), number};
  }
  return std::nullopt;
}

// One piece of the check line, and what a converter's known fault makes
// of it (empty where none is known).
struct CheckPiece {
  std::string_view right;
  std::string_view changed;
  ListError fault;
};

// How a check line's text reads in one encoding.
struct CheckReading {
  bool recognized = false;        // its characters, as written or as a known fault leaves them
  std::vector<ListError> faults;  // none: it reads right
};

CheckReading read_check(std::string_view check, TextEncoding encoding) {
  bool utf8 = encoding == TextEncoding::utf8;
  std::string_view kanji = utf8 ? check_kanji_utf8 : check_kanji_shift_jis;
  if (!check.starts_with(kanji)) return {};
  check.remove_prefix(kanji.size());
  // The line of earlier dumps ends here.
  if (check.empty()) return {true, {}};
  std::string_view kana_full_width = utf8 ? "カナ" : "\x83\x4A\x83\x69";
  const CheckPiece pieces[] = {
      {utf8 ? check_kana_utf8 : check_kana_shift_jis, kana_full_width, ListError::kana_made_full_width},
      {check_ascii.substr(0, 1), utf8 ? "\u00A5" : "", ListError::yen_for_backslash},
      {check_ascii.substr(1, 1), utf8 ? "\u203E" : "", ListError::overline_for_tilde},
  };
  CheckReading reading{true, {}};
  for (const CheckPiece& piece : pieces) {
    if (check.starts_with(piece.right)) {
      check.remove_prefix(piece.right.size());
    } else if (!piece.changed.empty() && check.starts_with(piece.changed)) {
      check.remove_prefix(piece.changed.size());
      reading.faults.push_back(piece.fault);
    } else {
      return {};
    }
  }
  if (!check.empty()) return {};
  return reading;
}

// One problem for a table of JIS X 0201 however much of it shows, then the
// kana's.
std::vector<ListProblem> fault_problems(const std::vector<ListError>& faults, int line) {
  auto has = [&](ListError fault) { return std::find(faults.begin(), faults.end(), fault) != faults.end(); };
  std::vector<ListProblem> problems;
  bool yen = has(ListError::yen_for_backslash);
  bool overline = has(ListError::overline_for_tilde);
  if (yen && overline) {
    problems.push_back({line, ListError::yen_and_overline});
  } else if (yen || overline) {
    problems.push_back({line, yen ? ListError::yen_for_backslash : ListError::overline_for_tilde});
  }
  if (has(ListError::kana_made_full_width)) problems.push_back({line, ListError::kana_made_full_width});
  return problems;
}

// The check line's problems: none when the text reads as it says (or has
// no check line). A text whose check line reads right in the other
// encoding is taken in that one, and noted so. A check line that came back
// changed as a known converter's fault changes it is named by that fault.
std::vector<ListProblem> check_encoding(DecodedText& decoded, bool& switched, bool& checked) {
  std::optional<std::pair<std::string_view, int>> check = check_line_of(decoded.body);
  if (!check) return {};
  checked = true;
  TextEncoding other = decoded.encoding == TextEncoding::utf8 ? TextEncoding::shift_jis : TextEncoding::utf8;
  CheckReading as_said = read_check(check->first, decoded.encoding);
  if (as_said.recognized && as_said.faults.empty()) return {};
  CheckReading as_other = read_check(check->first, other);
  if (as_other.recognized && as_other.faults.empty()) {
    decoded.encoding = other;
    decoded.read_as = other == TextEncoding::shift_jis ? "Shift_JIS" : "UTF-8";
    switched = true;
    return {};
  }
  if (as_said.recognized) return fault_problems(as_said.faults, check->second);
  if (as_other.recognized) return fault_problems(as_other.faults, check->second);
  return {{check->second, ListError::converted_on_the_way}};
}

// A text without a BOM whose bytes are mostly NULs in a fixed pattern is
// UTF-16 or UTF-32 that lost its BOM: one problem for the whole text, where
// each line would give its own.
std::optional<ListError> wide_without_bom(std::string_view text) {
  std::size_t counts[4] = {0, 0, 0, 0};
  std::size_t nuls = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\0') continue;
    ++counts[at % 4];
    ++nuls;
  }
  if (text.size() < 4 || nuls * 4 < text.size()) return std::nullopt;
  // UTF-32 of the BMP: the two high bytes of every unit are NUL.
  std::size_t units = text.size() / 4;
  bool utf32 = text.size() % 4 == 0 && ((counts[2] == units && counts[3] == units) ||
                                        (counts[0] == units && counts[1] == units));
  return utf32 ? ListError::utf32 : ListError::utf16_without_bom;
}

}  // namespace

ParsedList parse_list(std::string_view text, const DefinitionList& held, int capacity, const CharacterCodec& codec) {
  DecodedText decoded = decode(text);
  if (!decoded.valid) return {{}, {{0, ListError::invalid_encoding}}, {}, TextEncoding::utf8, decoded.read_as};
  std::optional<ListError> wide = decoded.said ? std::optional<ListError>() : wide_without_bom(text);
  if (wide) return {{}, {{0, *wide}}, {}, TextEncoding::utf8, decoded.read_as};
  bool switched = false;
  bool checked = false;
  std::vector<ListProblem> wrong = check_encoding(decoded, switched, checked);
  if (!wrong.empty()) return {{}, std::move(wrong), decoded.body, decoded.encoding, decoded.read_as};
  FieldReader fields(decoded.encoding, decoded.said, checked, codec);
  ListReader reader(held, capacity, fields);
  std::string_view rest = decoded.body;
  for (int number = 1; !rest.empty(); ++number) reader.read_line(next_line(rest), number);
  ParsedList parsed = reader.finish();
  parsed.encoding = decoded.encoding;
  parsed.read_as = decoded.read_as;
  parsed.read_by_check_line = switched;
  parsed.body = std::move(decoded.body);
  return parsed;
}

// CR LF is one line end; a CR alone is one too (a text saved with the line
// ends of old Macs): the dump escapes every CR inside a field, and neither
// byte is ever part of a Shift_JIS character.
std::string_view next_line(std::string_view& rest) {
  std::size_t end = rest.find_first_of("\r\n");
  std::string_view line = rest.substr(0, end);
  if (end == std::string_view::npos) {
    rest.remove_prefix(rest.size());
    return line;
  }
  bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
  rest.remove_prefix(end + (crlf ? 2 : 1));
  return line;
}

std::string_view line_of(std::string_view body, int number) {
  for (int at = 1; !body.empty(); ++at) {
    std::string_view line = next_line(body);
    if (at == number) return line;
  }
  return {};
}
