// Fuzzes the list text: any bytes in, no crash, memory bounded by the text;
// and for every text that parses, its dump parses back to the same list, in
// both encodings (the round trip as a property).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "console/shift_jis_transcoders.h"
#include "list_text/dump.h"
#include "list_text/parse.h"
#include "list_text/shown_line.h"

namespace {
constexpr int capacity = 40;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CharacterCodec codec;
  static const DefinitionList held{"HELD", {{"A", "B"}}};
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ParsedList parsed = parse_list(text, held, capacity, codec);
  for (const ListProblem& problem : parsed.problems) {
    std::string shown = shown_line(line_of(parsed.body, problem.line), parsed.encoding, TextEncoding::utf8, codec, 79);
    // 79 columns: at most three bytes a column (a half-width kana in UTF-8).
    if (shown.size() > 3 * 79) __builtin_trap();
  }
  if (!parsed.problems.empty()) return 0;
  for (TextEncoding encoding : {TextEncoding::utf8, TextEncoding::shift_jis}) {
    std::string dumped = dump_list(parsed.list, capacity, encoding, codec);
    ParsedList again = parse_list(dumped, held, capacity, codec);
    if (!again.problems.empty() || !(again.list == parsed.list)) __builtin_trap();
  }
  return 0;
}
