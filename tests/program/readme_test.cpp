// The README's examples, run as they stand: the sample session typed at a
// terminal, and each scripted command run by the shell against the sample.
// Shown text and real output are compared with tabs expanded to the columns
// a terminal gives them and trailing blanks dropped, as a page shows them.
#include <algorithm>
#include <sstream>
#include <string_view>

#include "program/program_test.h"
#include "shift_jis/columns.h"
#include "support/pty_session.h"

#ifndef TAMIRO_README
#error "TAMIRO_README names the README"
#endif

namespace {

std::string readme() { return read_text(TAMIRO_README); }

// The fenced block that follows the first line containing `marker`.
std::string block_after(const std::string& text, const std::string& marker) {
  std::size_t at = text.find(marker);
  if (at == std::string::npos) return {};
  std::size_t open = text.find("```", at);
  std::size_t body = text.find('\n', open) + 1;
  std::size_t close = text.find("\n```", body);
  return text.substr(body, close - body + 1);
}

// Columns of one UTF-8 character starting at `at`, and its length in bytes,
// counted as every fitted line of the program is.
std::pair<int, std::size_t> character_at(const std::string& text, std::size_t at) {
  std::string_view rest = std::string_view(text).substr(at);
  std::size_t length = std::max<std::size_t>(utf8::character_length(rest), 1);
  return {static_cast<int>(character_columns(rest.substr(0, length), false)), length};
}

std::string as_shown(const std::string& text) {
  std::string shown;
  std::string line;
  int column = 0;
  auto end_line = [&] {
    line.erase(line.find_last_not_of(' ') + 1);
    shown += line + "\n";
    line.clear();
    column = 0;
  };
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\n') {
      end_line();
      ++at;
    } else if (text[at] == '\t') {
      int next = (column / 8 + 1) * 8;
      line.append(static_cast<std::size_t>(next - column), ' ');
      column = next;
      ++at;
    } else {
      auto [width, length] = character_at(text, at);
      line += text.substr(at, length);
      column += width;
      at += length;
    }
  }
  if (!line.empty()) end_line();
  return shown;
}

bool screen_shows(const std::string& screen, const void* expected) {
  return as_shown(screen).starts_with(*static_cast<const std::string*>(expected));
}

TEST(Readme, SampleSessionRunsAsShown) {
  std::string transcript = block_after(readme(), "A session on a UTF-8 terminal");
  ASSERT_FALSE(transcript.empty());
  Sandbox sandbox;
  sandbox.write_target(sample_spec());
  PtySession session(sandbox.work(), {"LANG=C.UTF-8", "TERM=xterm"});
  const std::string command_prompt = "(l,i,d,o,n,e,q,?)->";
  std::string shown_so_far;
  std::istringstream lines(transcript);
  for (std::string line; std::getline(lines, line);) {
    std::size_t prompt_end = std::string::npos;
    bool key = false;
    if (std::size_t at = line.find(command_prompt); at != std::string::npos) {
      prompt_end = at + command_prompt.size();
    } else if (line.starts_with(":")) {
      prompt_end = 1;
    } else if (std::size_t yes_no = line.rfind("(Y/N):"); yes_no != std::string::npos && line.size() == yes_no + 7) {
      prompt_end = yes_no + 6;
      key = true;
    }
    if (prompt_end == std::string::npos) {
      shown_so_far += line + "\n";
      continue;
    }
    std::string before_input = as_shown(shown_so_far + line.substr(0, prompt_end));
    before_input.pop_back();  // the prompt's line is still open
    ASSERT_TRUE(session.wait_until(screen_shows, &before_input)) << before_input << "\n---\n" << session.screen();
    if (key) {
      ASSERT_TRUE(session.waits_for_single_keys());
    }
    session.type(line.substr(prompt_end) + (key ? "" : "\n"));
    shown_so_far += line + "\n";
  }
  ASSERT_EQ(session.wait_exit(), 0) << session.screen();
  EXPECT_EQ(as_shown(session.screen()), as_shown(transcript));
}

// A block of shell lines: comments say which target the commands after them
// are for, and what each command does.
struct ScriptedCommand {
  std::string line;
  bool target_has_nickname;
};

std::vector<ScriptedCommand> scripted_commands() {
  std::vector<ScriptedCommand> commands;
  bool has_nickname = false;
  std::istringstream lines(block_after(readme(), "## Scripts and pipes"));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("#")) {
      has_nickname = line.find("has a nickname of its own") != std::string::npos;
    } else if (!line.empty()) {
      commands.push_back({line.substr(0, line.find(" #")), has_nickname});
    }
  }
  return commands;
}

std::int16_t count_of(const Bytes& image, std::size_t block) { return read_le16(image, block + block_field::count); }

TEST(Readme, ScriptedExamplesDoWhatTheySay) {
  std::string readme_text = readme();
  std::string listing = as_shown(block_after(readme_text, "`definitions.txt` then holds"));
  std::vector<ScriptedCommand> commands = scripted_commands();
  ASSERT_EQ(commands.size(), 4u);
  for (const ScriptedCommand& command : commands) {
    Sandbox sandbox;
    TargetSpec spec = sample_spec();
    if (command.target_has_nickname) spec.nickname = "taro";
    BuiltTarget original = build_target(spec);
    sandbox.write_target(original.bytes);
    RunOptions options;
    options.wrapper = {"sh", "-c", command.line};
    options.environment = {"PATH=" + program_folder().string() + ":/usr/bin:/bin"};
    RunResult result = sandbox.run("", options);
    EXPECT_EQ(result.status, 0) << command.line << "\n" << from_sjis(result.err);
    EXPECT_EQ(result.err.find(expect::input_error), std::string::npos) << command.line;
    Bytes after = sandbox.target();
    if (command.line.find("> definitions.txt") != std::string::npos) {
      Bytes kept = read_file(sandbox.work() / "definitions.txt");
      EXPECT_EQ(as_shown(from_sjis(std::string(kept.begin(), kept.end()))), listing) << command.line;
    }
    if (command.line.find("e\\nY") != std::string::npos) {
      EXPECT_EQ(count_of(after, original.block_offset), count_of(original.bytes, original.block_offset) - 1)
          << command.line << ": one definition deleted";
      auto nickname = after.begin() + static_cast<long>(original.block_offset + block_field::nickname);
      EXPECT_EQ(std::string(nickname, nickname + 5),
                std::string("taro", 5))
          << command.line;
    } else {
      EXPECT_EQ(after, original.bytes) << command.line << ": nothing written";
    }
  }
}

}  // namespace

namespace {

// The users' READMEs, README.txt on Windows and the package's README, are
// read in Notepad, a pager or a console of 80 columns: each of their lines
// fits 79, a full-width character taking two.
class UsersReadme : public testing::TestWithParam<const char*> {};

TEST_P(UsersReadme, EveryLineFits79Columns) {
  std::istringstream lines(read_text(GetParam()));
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    int columns = 0;
    for (std::size_t at = 0; at < line.size();) {
      auto [width, length] = character_at(line, at);
      columns += width;
      at += length;
    }
    EXPECT_LE(columns, 79) << number << ": " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, UsersReadme, testing::Values(TAMIRO_WINDOWS_README, TAMIRO_USER_README),
                         [](const auto& info) { return info.index == 0 ? "windows" : "package"; });

}  // namespace
