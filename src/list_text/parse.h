// A list text read back and checked as a whole. The text says its own
// encoding: a UTF-8 or UTF-16 BOM, or else its first line
// ("# tamiro: encoding Shift_JIS"); without either it is UTF-8. Lines end in
// LF, CR LF or CR. Every error is reported, each with its line; texts equal to
// what the block holds are not checked, so that a block with an odd field
// loads back unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "list_text/characters.h"
#include "list_text/character_codec.h"
#include "list_text/list.h"

// The dump's second line: kana and kanji of JIS X 0208 that any wrong
// decoding changes, none of those that glibc and Windows map differently (〜
// ― ‖ ¢ £ ¬ ¥) nor an NEC or IBM duplicate; then half-width kana, which a
// converter may make full-width, and the backslash and the tilde, which a
// Shift_JIS table of JIS X 0201 reads as ¥ and ‾. A text whose check line no
// longer reads right was converted on the way and is refused, unless it
// reads right as Shift_JIS (a text saved again as "ANSI"), which is then how
// it is read. A text without the line (written by hand) is taken as it is; a
// text with the line of earlier dumps, the kana and kanji alone, is checked
// by them.
inline constexpr std::string_view check_line_head = "# tamiro: check ";
inline constexpr std::string_view check_kanji_utf8 = "漢字かなカナ";
inline constexpr std::string_view check_kanji_shift_jis = "\x8A\xBF\x8E\x9A\x82\xA9\x82\xC8\x83\x4A\x83\x69";
inline constexpr std::string_view check_kana_utf8 = "ｶﾅ";
inline constexpr std::string_view check_kana_shift_jis = "\xB6\xC5";
inline constexpr std::string_view check_ascii = "\\~";

enum class ListError {
  invalid_encoding,      // bytes that are no character of the text's encoding
  unknown_keyword,
  missing_field,
  extra_field,
  spaces_for_tab,        // fields separated by spaces, not by a tab
  no_nickname,
  second_nickname,
  empty_nickname,
  nickname_too_long,
  conference_name_too_long,
  file_name_too_long,
  too_many_definitions,
  no_shift_jis_form,     // a character that Shift_JIS cannot hold
  bad_escape,
  nul_escape,            // \x00, which would end the field
  control_character,     // a raw control character in a field
  converted_on_the_way,  // the check line no longer reads right: the text was re-encoded
  invalid_utf8,          // bytes that are no UTF-8, in a text that says nothing of its encoding
  space_at_an_end,       // an unescaped space at either end of a field, which an editor may trim
  nickname_misspelled,   // a keyword that is nickname padded, in capitals or misspelled
  utf16_without_bom,     // the text as a whole: NULs every other byte
  utf32,                 // the text as a whole: three NULs in every four bytes
  // The check line came back changed in a way that names the converter's fault.
  yen_for_backslash,     // \ as U+00A5: a Shift_JIS table of JIS X 0201, which loses every escape
  overline_for_tilde,    // ~ as U+203E, by such a table
  yen_and_overline,      // both
  kana_made_full_width,  // ｶﾅ as カナ
  // In a text with a check line, characters that no dump writes.
  yen_sign,              // U+00A5
  overline,              // U+203E
};

struct ListProblem {
  int line = 0;  // 0: the text as a whole
  ListError error;
  friend bool operator==(const ListProblem&, const ListProblem&) = default;
};

struct ParsedList {
  DefinitionList list;
  std::vector<ListProblem> problems;  // empty: the list is valid
  std::string body;                   // the text as read, without a BOM: its lines, for the problems
  TextEncoding encoding = TextEncoding::utf8;  // what the body is in
  std::string_view read_as = "UTF-8";          // the encoding the text came in, by name
  bool read_by_check_line = false;  // read in another encoding than it said, as its check line reads right in it
};

// Takes the next line off the front of `rest`, without its LF, CR LF or CR.
std::string_view next_line(std::string_view& rest);

// Line `number` (from 1) of a body; empty past its end.
std::string_view line_of(std::string_view body, int number);

// `held` is what the block holds now, and `capacity` its number of slots.
ParsedList parse_list(std::string_view text, const DefinitionList& held, int capacity, const CharacterCodec& codec);
