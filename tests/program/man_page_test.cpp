// Both manual pages: their examples run as they stand, against the sample
// target, and groff renders them without a warning.
#include <sstream>

#include "program/program_test.h"

#ifndef TAMIRO_DOC
#error "TAMIRO_DOC names the folder of the manual pages"
#endif

namespace fs = std::filesystem;

namespace {

const char* const pages[] = {"tamiro.1.in", "ja/tamiro.1.in"};

// The commands of the examples: each .B line inside .RS and .RE, with the
// roff escapes for a backslash and a minus undone.
std::vector<std::string> example_commands(const std::string& page) {
  std::vector<std::string> commands;
  std::istringstream lines(page);
  bool in_examples = false;
  bool indented = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SH")) in_examples = line == ".SH EXAMPLES" || line == ".SH 例";
    if (line == ".RS") indented = true;
    if (line == ".RE") indented = false;
    if (!in_examples || !indented || !line.starts_with(".B ")) continue;
    std::string command = line.substr(3);
    for (std::size_t at = 0; (at = command.find('\\', at)) != std::string::npos; ++at) {
      char escaped = at + 1 < command.size() ? command[at + 1] : '\0';
      if (escaped == 'e') {
        command.replace(at, 2, "\\");
      } else if (escaped == '-') {
        command.erase(at, 1);
      }
    }
    commands.push_back(command);
  }
  return commands;
}

std::int16_t count_of(const BuiltTarget& target, const Bytes& image) {
  return read_le16(image, target.block_offset + block_field::count);
}

class ManPage : public testing::TestWithParam<const char*> {};

TEST_P(ManPage, ExamplesDoWhatTheySay) {
  std::vector<std::string> commands = example_commands(read_text(fs::path(TAMIRO_DOC) / GetParam()));
  ASSERT_EQ(commands.size(), 6u);
  for (const std::string& command : commands) {
    Sandbox sandbox;
    TargetSpec spec = sample_spec();
    // Only the first example is for a target that still asks for a nickname.
    if (command.find("taro\\nY") == std::string::npos) spec.nickname = "taro";
    BuiltTarget original = build_target(spec);
    bool by_path = command.find("~/dos/kx/KX.EXE") != std::string::npos;
    fs::path target = by_path ? sandbox.work() / "dos" / "kx" / "KX.EXE" : sandbox.target_path();
    fs::create_directories(target.parent_path());
    write_file(target, std::string(original.bytes.begin(), original.bytes.end()));
    RunOptions options;
    options.wrapper = {"sh", "-c", command};
    options.environment = {"PATH=" + program_folder().string() + ":/usr/bin:/bin", "HOME=" + sandbox.work().string(),
                           "VISUAL=", "LC_ALL=C.UTF-8"};
    RunResult result = sandbox.run(by_path ? "q\nY" : "", options);
    EXPECT_EQ(result.status, 0) << command;
    EXPECT_EQ(result.err.find(expect::input_error), std::string::npos) << command;
    Bytes after = read_file(target);
    if (command.find("jiro") != std::string::npos) {
      auto nickname = after.begin() + static_cast<long>(original.block_offset + block_field::nickname);
      EXPECT_EQ(std::string(nickname, nickname + 5), std::string("jiro", 5)) << command;
      EXPECT_EQ(count_of(original, after), count_of(original, original.bytes)) << command;
    } else if (command.find("e\\nY") != std::string::npos) {
      EXPECT_EQ(count_of(original, after), count_of(original, original.bytes) - 1) << command;
    } else {
      EXPECT_EQ(after, original.bytes) << command << ": nothing written";
    }
    if (command.find("> definitions.txt") != std::string::npos) {
      Bytes kept = read_file(sandbox.work() / "definitions.txt");
      EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), count_of(original, original.bytes)) << command;
    }
  }
}

TEST_P(ManPage, RendersWithoutAWarning) {
  if (std::system("groff -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs package groff-base";
  Sandbox sandbox;
  fs::path warnings = sandbox.work() / "warnings";
  std::string command = "groff -k -ww -man -Tutf8 '" + (fs::path(TAMIRO_DOC) / GetParam()).string() +
                        "' 2>'" + warnings.string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Bytes text = read_file(warnings);
  EXPECT_EQ(std::string(text.begin(), text.end()), "");
}

// At the widths terminals have, no line ends in an opening bracket (groff
// breaks between any two CJK characters) and no name is cut at a hyphen.
TEST_P(ManPage, BreaksNoLineBadlyAtTheUsualWidths) {
  if (std::system("groff -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs package groff-base";
  Sandbox sandbox;
  fs::path rendered = sandbox.work() / "rendered";
  for (int width : {80, 100, 120}) {
    std::string command = "groff -k -man -Tutf8 -P-cbou -rLL=" + std::to_string(width - 2) + "n '" +
                          (fs::path(TAMIRO_DOC) / GetParam()).string() + "' 2>/dev/null >'" + rendered.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Bytes bytes = read_file(rendered);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(lines, line);) {
      while (line.ends_with(' ')) line.pop_back();
      EXPECT_FALSE(line.ends_with("「") || line.ends_with("（")) << width << ": " << line;
      // groff's own hyphen, or an option cut after its dashes.
      EXPECT_FALSE(line.ends_with("‐") || line.ends_with("--")) << width << ": " << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPage, testing::ValuesIn(pages), [](const auto& info) {
  return std::string(info.param) == "tamiro.1.in" ? std::string("english") : std::string("japanese");
});

}  // namespace
