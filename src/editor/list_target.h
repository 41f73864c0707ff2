// What the three list modes share: the target loaded and its block
// checked, the user's texts in tamiro's own voice, and the save of a whole
// list with what it says.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "console/messages.h"
#include "console/own_voice.h"
#include "copy_command/copy_command.h"
#include "editing/list_store.h"
#include "host/host.h"
#include "list_text/character_codec.h"
#include "list_text/dump.h"
#include "list_text/parse.h"
#include "list_text/shown_line.h"
#include "target/target_image.h"

// The target loaded and its block checked, for one of the list modes.
struct LoadedTarget {
  TargetImage image;
  ConfigBlock block;
  std::string path;        // as the messages name it
  std::string given_path;  // as the command line gave it; empty for kx.exe here
};

// Loads the target and checks its block, or says why not, on standard error:
// nothing of it may land in a dump.
std::unique_ptr<LoadedTarget> load_target(Host& host, OwnVoice& voice, std::string_view path);

// At most so many problems of a text are shown, each with its line.
inline constexpr int most_problems_shown = 20;

// The user's texts: their encoding, the canonical-code rule, and the messages
// about them, in tamiro's own voice.
class UserText {
 public:
  UserText(Host& host, OwnVoice& voice)
      : host_(host),
        voice_(voice),
        encoding_(host.shift_jis_texts() ? TextEncoding::shift_jis : TextEncoding::utf8) {}

  // A message to standard error, the user's own text at its mark; without
  // its last newline where the line is to be taken back.
  void tell(const OwnText& message, std::string_view user_text = {}, bool whole_line = true) {
    std::string said = voice_.said(message, user_text);
    if (!whole_line && said.ends_with('\n')) said.pop_back();
    voice_.errors_as_is(said);
  }

  // A message with the first line of a command to copy at its mark, and
  // each further line (PowerShell's, beside cmd.exe's) under it.
  void tell_commands(const OwnText& message, const CommandLines& lines) {
    tell(message, lines.empty() ? std::string() : lines.front());
    for (std::size_t line = 1; line < lines.size(); ++line) voice_.errors_as_is("  " + voice_.shown(lines[line]) + "\n");
  }

  // The block as the user's text.
  std::string dump(const LoadedTarget& target) const {
    return dump_list(list_of(target.block), target.block.capacity(), encoding_, codec_);
  }

  // A text of the user's, checked against the block; where it was read in
  // another encoding than it named, a line says so.
  ParsedList parse(const LoadedTarget& target, std::string_view text, std::string_view name) {
    ParsedList parsed = parse_list(text, list_of(target.block), target.block.capacity(), codec_);
    if (parsed.read_by_check_line) tell(text::read_by_check_line(parsed.read_as, name == "-"), name);
    return parsed;
  }

  // Each problem as NAME:LINE: message, the first few of them, each with its
  // line under it.
  void report(std::string_view name, const ParsedList& parsed, int capacity) {
    const std::vector<ListProblem>& problems = parsed.problems;
    int shown = 0;
    for (const ListProblem& problem : problems) {
      if (shown++ == most_problems_shown) break;
      std::string where = std::string(name) + ":" + (problem.line > 0 ? std::to_string(problem.line) + ":" : "");
      OwnText message = text::list_problem(static_cast<std::size_t>(problem.error), capacity, parsed.read_as);
      voice_.errors_as_is(voice_.diagnostic(where, message));
      if (problem.line > 0) show_line(parsed, problem.line);
    }
    int hidden = static_cast<int>(problems.size()) - most_problems_shown;
    if (hidden > 0) {
      voice_.errors_as_is(voice_.shown(name) + ": " + voice_.said(text::more_problems(hidden)));
    }
  }

 private:
  // The line, marked as the input's own as compilers mark it, within the
  // columns a line of standard error takes.
  void show_line(const ParsedList& parsed, int number) {
    constexpr std::string_view mark = "  | ";
    std::size_t columns = std::max(host_.error_columns(), mark.size() + 8) - mark.size();
    // Through the bridge, the line is made Shift_JIS first, as the messages are.
    TextEncoding shown_in = voice_.bridged() ? TextEncoding::shift_jis : encoding_;
    std::string line = shown_line(line_of(parsed.body, number), parsed.encoding, shown_in, codec_, columns);
    if (voice_.bridged()) line = voice_.converted(line);
    voice_.errors_as_is(std::string(mark) + line + "\n");
  }

  Host& host_;
  OwnVoice& voice_;
  TextEncoding encoding_;
  CharacterCodec codec_;
};

struct SaveOutcome {
  int status;
  SaveError error;
};

// Stores a valid list and saves it as 'e' does, and says what it saved.
SaveOutcome save_list(Host& host, UserText& user, LoadedTarget& target, const DefinitionList& list);
