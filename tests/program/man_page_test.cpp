// Both manual pages: their examples run as they stand, against the sample
// target, and groff renders them without a warning.
#include <algorithm>
#include <sstream>

#include "program/program_test.h"

#ifndef TAMIRO_DOC
#error "TAMIRO_DOC names the folder of the manual pages"
#endif

namespace fs = std::filesystem;

namespace {

// Checks each manual page twice over: as a source of shell commands and as input for groff. The
// first test pulls the example commands out of the raw roff text, runs each through sh in its own
// Sandbox on a newly built target, and picks the expected result by searching the command for
// substrings. So a reworded example may need a new match here. The other two tests hand the page
// to groff and inspect its warnings or its rendered lines.
const char* const pages[] = {"tamiro.1.in", "ja/tamiro.1.in"};

// The roff escapes for a backslash and a minus undone.
std::string unescaped(std::string line) {
  for (std::size_t at = 0; (at = line.find('\\', at)) != std::string::npos; ++at) {
    char escaped = at + 1 < line.size() ? line[at + 1] : '\0';
    if (escaped == 'e') {
      line.replace(at, 2, "\\");
    } else if (escaped == '-') {
      line.erase(at, 1);
    }
  }
  return line;
}

// The lines of the examples, as the page writes them between .EX and .EE.
std::vector<std::string> example_lines(const std::string& page) {
  std::vector<std::string> found;
  std::istringstream lines(page);
  bool in_examples = false;
  bool in_example = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SH")) in_examples = line == ".SH EXAMPLES" || line == ".SH 例";
    if (line == ".EX") in_example = true;
    if (line == ".EE") in_example = false;
    if (in_examples && in_example && line != ".EX") found.push_back(unescaped(line));
  }
  return found;
}

// The commands of the examples: a line that ends in a pipe goes on in the
// next, as the shell takes it.
std::vector<std::string> example_commands(const std::string& page) {
  std::vector<std::string> commands;
  bool continued = false;
  for (const std::string& line : example_lines(page)) {
    if (continued) {
      commands.back() += " " + line.substr(line.find_first_not_of(' '));
    } else {
      commands.push_back(line);
    }
    continued = line.ends_with('|');
  }
  return commands;
}

std::int16_t count_of(const BuiltTarget& target, const Bytes& image) {
  // The offset comes from the built target even when image is the rewritten file, so this holds
  // only while a save leaves the block in place.
  return read_le16(image, target.block_offset + block_field::count);
}

class ManPage : public testing::TestWithParam<const char*> {};

TEST_P(ManPage, ExamplesDoWhatTheySay) {
  std::vector<std::string> commands = example_commands(read_text(fs::path(TAMIRO_DOC) / GetParam()));
  // Without a fixed count, a page from which nothing was extracted would pass with an empty loop.
  // Both pages must hold six examples.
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
    // HOME makes ~/dos/kx/KX.EXE expand to the file written above under sandbox.work().
    options.environment = {"PATH=" + program_folder().string() + ":/usr/bin:/bin", "HOME=" + sandbox.work().string(),
                           "VISUAL=", "LC_ALL=C.UTF-8"};
    RunResult result = sandbox.run(by_path ? "q\nY" : "", options);
    EXPECT_EQ(result.status, 0) << command;
    EXPECT_EQ(result.err.find(expect::input_error), std::string::npos) << command;
    Bytes after = read_file(target);
    // The order of these branches matters: a command with both jiro and e\nY is judged by the
    // nickname.
    if (command.find("jiro") != std::string::npos) {
      auto nickname = after.begin() + static_cast<long>(original.block_offset + block_field::nickname);
      // Five bytes take in the terminating NUL, so a longer name that starts with jiro fails.
      EXPECT_EQ(std::string(nickname, nickname + 5), std::string("jiro", 5)) << command;
      EXPECT_EQ(count_of(original, after), count_of(original, original.bytes)) << command;
    } else if (command.find("e\\nY") != std::string::npos) {
      // The literal matches the characters e, backslash, n, Y as they stand in the shell command,
      // not a real newline.
      EXPECT_EQ(count_of(original, after), count_of(original, original.bytes) - 1) << command;
    } else {
      EXPECT_EQ(after, original.bytes) << command << ": nothing written";
    }
    if (command.find("> definitions.txt") != std::string::npos) {
      Bytes kept = read_file(sandbox.work() / "definitions.txt");
      // One newline for each definition, so an extra heading line in the file would fail.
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

std::string rendered_at(const char* page, int width, const std::filesystem::path& into) {
  // man-db gives groff a line length of two less than MANWIDTH.
  std::string command = "groff -k -man -Tutf8 -P-cbou -rLL=" + std::to_string(width - 2) + "n '" +
                        (fs::path(TAMIRO_DOC) / page).string() + "' 2>/dev/null >'" + into.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return read_text(into);
}

int columns_of(const std::string& line) {
  int columns = 0;
  for (unsigned char byte : line) {
    if ((byte & 0xC0) != 0x80) columns += byte >= 0xE0 ? 2 : 1;  // a character of three or more bytes is wide here
  }
  return columns;
}

// At MANWIDTH=60 and 80 each example line comes out whole on a line of its
// own, within the width, so that it can be copied as it stands.
TEST_P(ManPage, ExamplesStayWholeAtTheUsualWidths) {
  if (std::system("groff -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "no groff";
  std::vector<std::string> examples = example_lines(read_text(fs::path(TAMIRO_DOC) / GetParam()));
  ASSERT_EQ(examples.size(), 8u);
  Sandbox sandbox;
  for (int width : {60, 80}) {
    std::istringstream rendered(rendered_at(GetParam(), width, sandbox.work() / "rendered"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(rendered, line);) lines.push_back(line);
    for (const std::string& example : examples) {
      // Only the page's indent stands before it.
      auto whole = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.ends_with(example) && line.find_first_not_of(' ') >= line.size() - example.size();
      });
      ASSERT_NE(whole, lines.end()) << width << ": " << example;
      EXPECT_LE(columns_of(*whole), width) << width << ": " << *whole;
    }
  }
}

// mandoc's lint finds nothing above a matter of style. It refuses any .mso
// on principle, so the Japanese page's line that loads groff's Japanese
// rules is left out; groff -ww checks the page with it above.
TEST_P(ManPage, MandocLintIsClean) {
  if (std::system("command -v mandoc >/dev/null") != 0) GTEST_SKIP() << "no mandoc (scripts/setup.sh installs it)";
  Sandbox sandbox;
  fs::path page = sandbox.work() / "page.1";
  std::string text = read_text(fs::path(TAMIRO_DOC) / GetParam());
  std::size_t mso = text.find(".mso ja.tmac\n");
  if (mso != std::string::npos) text.erase(mso, std::string(".mso ja.tmac\n").size());
  write_file(page, text);
  fs::path report = sandbox.work() / "report";
  std::string command = "mandoc -T lint -W warning '" + page.string() + "' >'" + report.string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << read_text(report);
  EXPECT_EQ(read_text(report), "");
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

// Test names allow no dots or slashes, so the page path cannot serve as one. Every page but the
// first is called japanese, so a third page would need a name of its own.
INSTANTIATE_TEST_SUITE_P(Pages, ManPage, testing::ValuesIn(pages), [](const auto& info) {
  return std::string(info.param) == "tamiro.1.in" ? std::string("english") : std::string("japanese");
});

}  // namespace
