// Every text of the program, byte for byte, against tests/data/texts.golden:
// one line a text, its name, a space, and its bytes in quotes, printable
// ASCII as it is and every other byte as \xHH ("null" for no text). A change
// to any text, or to how its Shift_JIS is made, shows here as a changed line.
//
// After a change to a text that is meant, write the file again and review
// its diff:
//   TAMIRO_WRITE_TEXT_GOLDEN=1 build/tests/unit_tests --gtest_filter='TextGolden.*'
// A few texts differ by host; their names end in @posix or @windows, and a
// host's run keeps the other host's lines as they are.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/messages.h"
#include "console/own_text.h"
#include "list_text/parse.h"
#include "target/file_system.h"
#include "target/locate_block.h"

namespace {

#ifdef _WIN32
constexpr std::string_view this_host = "@windows";
constexpr std::string_view other_host = "@posix";
#else
constexpr std::string_view this_host = "@posix";
constexpr std::string_view other_host = "@windows";
#endif

struct NamedText {
  std::string name;
  std::string line;  // the quoted bytes, or null
};

// A text's name: its base, then what tells it from its siblings. (Built by
// appending: g++ 12 warns, wrongly, of overlapping copies in a literal + string.)
std::string named(std::string_view base, std::string_view suffix) {
  std::string name(base);
  name += suffix;
  return name;
}

std::string quoted(const char* text) {
  if (text == nullptr) return "null";
  std::string line = "\"";
  for (const char* at = text; *at != '\0'; ++at) {
    auto byte = static_cast<unsigned char>(*at);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
      line += static_cast<char>(byte);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      line += escape;
    }
  }
  return line + "\"";
}

class TextList {
 public:
  void add(std::string name, const char* text) { texts_.push_back({std::move(name), quoted(text)}); }
  void add(std::string name, const std::string& text) { add(std::move(name), text.c_str()); }
  // A line that a text adds only where it has one: null where it adds none.
  void add_line_or_null(std::string name, const std::string& line) {
    add(std::move(name), line.empty() ? nullptr : line.c_str());
  }
  void add(const std::string& name, const OwnText& text) {
    add(name + ".english", text.english);
    add(name + ".japanese", text.japanese);
  }
  // A list printed up to its empty line, that line included.
  void add_lines(const std::string& name, const char* const* lines) {
    std::size_t index = 0;
    do {
      add(named(name, named(".", std::to_string(index))), lines[index]);
    } while (*lines[index++] != '\0');
  }
  const std::vector<NamedText>& texts() const { return texts_; }

 private:
  std::vector<NamedText> texts_;
};

constexpr std::pair<FileFault, const char*> faults[] = {
    {FileFault::none, "none"},           {FileFault::not_found, "not_found"}, {FileFault::not_a_file, "not_a_file"},
    {FileFault::taken, "taken"},         {FileFault::locked, "locked"},       {FileFault::read_only, "read_only"},
    {FileFault::denied, "denied"},       {FileFault::in_use, "in_use"},       {FileFault::no_space, "no_space"},
    {FileFault::too_large, "too_large"}, {FileFault::io_error, "io_error"},   {FileFault::unsupported, "unsupported"},
    {FileFault::failed, "failed"},
};

// Names to fill in: ASCII, and Shift_JIS 会議名 and 表 (95 5C, a backslash
// as its second byte).
constexpr const char* sample_names[] = {"MIX", "\x89\xEF\x8B\x63\x96\xBC\x95\x5C"};

void add_dialogue_texts(TextList& list) {
  list.add_lines("banner", text::banner);
  list.add("command_prompt", text::command_prompt);
  list.add("input_error", text::input_error);
  list.add("command_cancelled", text::command_cancelled);
  list.add("blank_line", text::blank_line);
  list.add_lines("help", text::help);
  list.add("yes_echo", text::yes_echo);
  list.add("no_echo", text::no_echo);
  list.add("confirm", text::confirm);
  list.add("quit_notice", text::quit_notice);
  list.add("write_back_notice", text::write_back_notice);
  list.add("target_open_failed", text::target_open_failed);
  list.add("target_size_abnormal", text::target_size_abnormal);
  list.add("out_of_memory", text::out_of_memory);
  list.add("target_read_failed", text::target_read_failed);
  list.add("save_open_failed", text::save_open_failed);
  list.add("save_write_failed", text::save_write_failed);
  list.add("target_changed", text::target_changed);
  list.add("target_changed_hint", text::target_changed_hint);
  list.add("save_unconfirmed", text::save_unconfirmed);
  list.add("lock_holder_line", text::lock_holder_line(4194304));
  list.add("retry_hint", text::retry_hint);
  list.add("others_file_moved", text::others_file_moved);
  list.add("others_file_line", text::others_file_line(".kx.exe.tamiro-4194304-99"));
  list.add("old_copy_left", text::old_copy_left);
  for (auto [fault, name] : faults) list.add_line_or_null(named("save_reason.", name), text::save_reason(fault));
  list.add("no_signature", text::no_signature);
  list.add("no_end_marker", text::no_end_marker);
  LocatedBlock located;
  located.marker_found_at = 0x1A2B;
  located.marker_expected_at = 0x3C4D5;
  list.add("layout_offsets", text::layout_offsets(located));
  list.add("layout_internal", text::layout_internal);
  list.add("layout_exepack", text::layout_exepack);
  list.add("version_wrong", text::version_wrong);
  list.add("version_hint", text::version_hint);
  list.add("count_abnormal", text::count_abnormal);
  list.add("invalid_number", text::invalid_number);
  list.add("capacity_line", text::capacity_line(2000));
  list.add("count_line", text::count_line(17));
  list.add("conference_prompt", text::conference_prompt);
  list.add("conference_too_long", text::conference_too_long(30));
  list.add("file_prompt", text::file_prompt);
  list.add("file_too_long", text::file_too_long(12));
  list.add("definition_confirm", text::definition_confirm);
  for (std::size_t index = 0; index < std::size(sample_names); ++index) {
    std::string suffix = named(".", std::to_string(index));
    list.add(named("definition_conference", suffix), text::definition_conference(sample_names[index]));
    list.add(named("definition_file", suffix), text::definition_file(sample_names[index]));
    list.add(named("nickname_confirm", suffix), text::nickname_confirm(sample_names[index]));
  }
  list.add("yes_no_prompt", text::yes_no_prompt);
  list.add("list_full", text::list_full);
  list.add("list_full_hint", text::list_full_hint);
  list.add("delete_heading", text::delete_heading);
  list.add("delete_trailer", text::delete_trailer);
  list.add("nickname_prompt", text::nickname_prompt);
  list.add("nickname_limit_prompt", text::nickname_limit_prompt);
  list.add("nickname_too_long", text::nickname_too_long);
  list.add("several_candidates_heading", text::several_candidates_heading);
  list.add("several_candidates_way_out", text::several_candidates_way_out);
  list.add("several_candidates_renamed_way_out", text::several_candidates_renamed_way_out);
  for (std::size_t index = 0; index < std::size(sample_names); ++index) {
    std::string suffix = named(".", std::to_string(index));
    list.add(named("candidate_line", suffix), text::candidate_line(sample_names[index]));
    list.add(named("file_line", suffix), text::file_line(sample_names[index]));
  }
  // The file line beside names of 20 columns, of 53 and 54 (79 and 80 with
  // its heading), 60 and 100: past 79 the name goes under the heading.
  for (std::size_t width : {20u, 53u, 54u, 60u, 100u}) {
    list.add(named("file_line.width_", std::to_string(width)), text::file_line(std::string(width, 'b')));
  }
  for (auto [fault, name] : faults) list.add(named("load_reason.", name), text::load_reason(fault));
  list.add("key_to_close", text::key_to_close);
  list.add("script_has_bom", text::script_has_bom);
  list.add("not_in_shift_jis", text::not_in_shift_jis);
  list.add("terminal_unconverted", text::terminal_unconverted("EUC-JP"));
  list.add("terminal_without_japanese", text::terminal_without_japanese("ISO-8859-1"));
}

// The texts each host words its own way: the folder word, and the advice
// for a text converted on the way (the Windows shells, or iconv).
bool differs_by_host(const OwnText& text) {
  std::size_t converted = static_cast<std::size_t>(ListError::converted_on_the_way);
  return text.english == text::no_private_folder().english ||
         text.english == text::list_problem(converted, 2000, "Shift_JIS").english;
}

void add_own_texts(TextList& list) {
  list.add("usage.posix", text::usage(false));
  list.add("usage.windows", text::usage(true));
  list.add("version", text::version_lines("1.2.3"));
  list.add("unknown_option", text::unknown_option());
  list.add("ambiguous_option", text::ambiguous_option());
  list.add("value_not_taken", text::value_not_taken());
  list.add("option_after_path", text::option_after_path());
  list.add("second_path", text::second_path());
  list.add("two_requests", text::two_requests());
  list.add("no_file", text::no_file());
  list.add("dash_path", text::dash_path());
  list.add("output_lost", text::output_lost(FileFault::failed));
  for (std::size_t index = 0; index < text::list_problem_count; ++index) {
    OwnText problem = text::list_problem(index, 2000, "Shift_JIS");
    list.add(named(named("list_problem.", std::to_string(index)), differs_by_host(problem) ? this_host : ""), problem);
  }
  list.add("list_problem.0.utf8", text::list_problem(0, 2000, "UTF-8"));
  list.add("more_problems", text::more_problems(100));
  list.add("text_too_large", text::text_too_large());
  list.add("list_unchanged", text::list_unchanged());
  for (auto [fault, name] : faults) {
    std::string suffix = named(".", name);
    list.add(named("unreadable_file", suffix), text::unreadable_file(fault));
    list.add(named("output_lost", suffix), text::output_lost(fault));
    list.add(named("target_unopened", suffix), text::target_unopened(fault));
    list.add(named("target_unread", suffix), text::target_unread(fault));
    list.add(named("save_unopened", suffix), text::save_unopened(fault));
    list.add(named("save_failed", suffix), text::save_failed(fault));
  }
  list.add("several_candidates", text::several_candidates());
  list.add("target_too_large", text::target_too_large());
  list.add("no_memory", text::no_memory());
  list.add("block_without_signature", text::block_without_signature());
  list.add("block_without_end_marker", text::block_without_end_marker());
  LocatedBlock misplaced;
  misplaced.error = LocateError::layout_mismatch;
  misplaced.marker_found_at = 0x235;
  misplaced.marker_expected_at = 0x209;
  list.add("block_misplaced", text::block_misplaced(misplaced));
  list.add("block_of_another_version", text::block_of_another_version());
  list.add("block_count_wrong", text::block_count_wrong());
  list.add("save_refused_as_changed", text::save_refused_as_changed());
  list.add("save_not_confirmed", text::save_not_confirmed());
  list.add("editor_waiting", text::editor_waiting());
  for (int status : {1, 255}) list.add(named("editor_failed.", std::to_string(status)), text::editor_failed(status));
  list.add("editor_not_started", text::editor_not_started(FileFault::none));
  list.add("no_editor", text::no_editor());
  // The folder word is the host's.
  list.add(named("no_private_folder", this_host), text::no_private_folder());
  list.add("text_emptied", text::text_emptied());
  list.add("text_for_the_editor_is_utf8", text::text_for_the_editor_is_utf8());
  list.add("quick_return", text::quick_return());
  list.add("edit_again", text::edit_again());
  list.add("text_kept", text::text_kept());
  list.add("write_it_with", text::write_it_with());
  list.add("text_not_a_file", text::text_not_a_file());
  list.add("folder_kept", text::folder_kept());
  list.add("command_to_run", text::command_to_run());
  list.add("unsaved_text_in", text::unsaved_text_in());
  list.add("recover_it_with", text::recover_it_with());
  list.add("then_save_it_with", text::then_save_it_with());
  for (int changed : {0, 1, 41}) list.add(named("list_saved.", std::to_string(changed)), text::list_saved(changed));
  std::vector<OwnText> every = text::every_own_text();
  for (std::size_t index = 0; index < every.size(); ++index) {
    list.add(named(named("every_own_text.", std::to_string(index)), differs_by_host(every[index]) ? this_host : ""),
             every[index]);
  }
}

std::vector<NamedText> every_text() {
  TextList list;
  add_dialogue_texts(list);
  add_own_texts(list);
  return list.texts();
}

bool of_other_host(const std::string& name) {
  auto at = name.find('@');
  return at != std::string::npos && name.substr(at, name.find('.', at) - at) == other_host;
}
// The name with its host left out: the same text's name on either host.
std::string without_host(std::string name) {
  auto at = name.find('@');
  if (at != std::string::npos) name.erase(at, name.find('.', at) - at);
  return name;
}

// The golden file's lines in order, each split at its first space.
std::vector<NamedText> read_golden() {
  std::ifstream file(TAMIRO_TEXT_GOLDEN, std::ios::binary);
  std::vector<NamedText> lines;
  std::string line;
  while (std::getline(file, line)) {
    auto space = line.find(' ');
    lines.push_back({line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)});
  }
  return lines;
}

// This host's texts, and beside each the other host's line of the same text
// where the golden file has one.
void write_golden(const std::vector<NamedText>& texts) {
  std::map<std::string, std::string> kept;
  for (const NamedText& line : read_golden()) {
    if (of_other_host(line.name)) kept[without_host(line.name)] += named(line.name, named(" ", line.line)) + "\n";
  }
  std::ofstream file(TAMIRO_TEXT_GOLDEN, std::ios::binary | std::ios::trunc);
  for (const NamedText& text : texts) {
    std::string own = named(text.name, named(" ", text.line)) + "\n";
    std::string other = text.name.find('@') != std::string::npos ? kept[without_host(text.name)] : "";
    file << (this_host < other_host ? own + other : other + own);  // in the same order from either host
  }
  ASSERT_TRUE(file.flush()) << "cannot write " << TAMIRO_TEXT_GOLDEN;
}

TEST(TextGolden, EveryTextHasTheBytesWrittenDown) {
  std::vector<NamedText> texts = every_text();
  if (std::getenv("TAMIRO_WRITE_TEXT_GOLDEN") != nullptr) write_golden(texts);

  std::vector<NamedText> golden = read_golden();
  ASSERT_FALSE(golden.empty()) << "no golden file at " << TAMIRO_TEXT_GOLDEN;
  std::map<std::string, std::string> expected;
  for (const NamedText& line : golden) {
    if (!of_other_host(line.name)) {
      EXPECT_TRUE(expected.emplace(line.name, line.line).second) << "twice in the golden file: " << line.name;
    }
  }
  for (const NamedText& text : texts) {
    auto found = expected.find(text.name);
    if (found == expected.end()) {
      ADD_FAILURE() << "not in the golden file: " << text.name;
      continue;
    }
    EXPECT_EQ(text.line, found->second) << text.name;
    expected.erase(found);
  }
  for (const auto& [name, line] : expected) ADD_FAILURE() << "in the golden file, but no longer a text: " << name;
}

}  // namespace
