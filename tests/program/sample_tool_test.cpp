// make-sample, run as the README runs it: it only ever makes a new file, so
// that trying it in a real kx folder cannot destroy the real kx.exe.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program/program_test.h"

namespace {

namespace fs = std::filesystem;

const std::string usage =
    "usage: make-sample [--] PATH\n"
    "Writes a synthetic kx.exe to PATH, a name that must not exist yet;\n"
    "an existing file or link is never replaced. Status 0 when written, else 1.\n";

RunResult make_sample(Sandbox& sandbox, std::vector<std::string> arguments) {
  RunOptions options;
  options.program = Program::sample_maker;
  options.arguments = std::move(arguments);
  return sandbox.run("", options);
}

Bytes sample() { return build_target(sample_spec()).bytes; }

std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SampleTool, WritesANewFile) {
  Sandbox sandbox;
  RunResult result = make_sample(sandbox, {"kx.exe"});
  EXPECT_EQ(result.out, "wrote kx.exe (" + std::to_string(sample().size()) + " bytes)\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.target(), sample());
}

// A real kx.exe is small; the sample is not.
const std::string real_kx = "a real kx.exe\r\n";

TEST(SampleTool, RefusesAnExistingFile) {
  Sandbox sandbox;
  write_file(sandbox.target_path(), real_kx);
  RunResult result = make_sample(sandbox, {"kx.exe"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "make-sample: kx.exe exists already; nothing is written\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(text_of(sandbox.target()), real_kx);
}

// A link is refused whether it leads to a file or nowhere: writing through
// it would replace or make a file elsewhere.
TEST(SampleTool, RefusesALinkAndLeavesWhereItLeads) {
  for (bool dangling : {false, true}) {
    Sandbox sandbox;
    if (!dangling) write_file(sandbox.work() / "real.exe", real_kx);
    fs::create_symlink("real.exe", sandbox.target_path());
    RunResult result = make_sample(sandbox, {"kx.exe"});
    EXPECT_EQ(result.out, "") << dangling;
    EXPECT_EQ(result.err, "make-sample: kx.exe is a symbolic link; nothing is written\n") << dangling;
    EXPECT_EQ(result.status, 1) << dangling;
    EXPECT_TRUE(fs::is_symlink(sandbox.target_path())) << dangling;
    if (dangling) {
      EXPECT_FALSE(fs::exists(sandbox.work() / "real.exe")) << "no file made at the link's end";
    } else {
      EXPECT_EQ(read_text(sandbox.work() / "real.exe"), real_kx);
    }
  }
}

// Without a path nothing is written, not even kx.exe in the current folder.
TEST(SampleTool, NeedsAPath) {
  Sandbox sandbox;
  write_file(sandbox.target_path(), real_kx);
  RunResult result = make_sample(sandbox, {});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "make-sample: the path of the new file is missing\n" + usage);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(text_of(sandbox.target()), real_kx);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

// --help writes no file; a name like an option is a mistake, never a file's.
TEST(SampleTool, HelpAndUnknownOptionsWriteNoFile) {
  Sandbox sandbox;
  RunResult help = make_sample(sandbox, {"--help"});
  EXPECT_EQ(help.out, usage);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);
  RunResult unknown = make_sample(sandbox, {"--bogus"});
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "make-sample: unknown option --bogus\n" + usage);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(sandbox.entries().empty()) << "no file named like an option";
  RunResult ended = make_sample(sandbox, {"--", "-sample.exe"});
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"-sample.exe"});
}

#ifndef TAMIRO_README
#error "TAMIRO_README names the README"
#endif

// The README's lines that use make-sample, with the build folder's programs
// where the lines name build-release/ or build/, and tamiro found in PATH.
std::vector<std::string> readme_sample_lines(const std::string& bin) {
  std::vector<std::string> lines;
  std::istringstream readme(read_text(TAMIRO_README));
  for (std::string line; std::getline(readme, line);) {
    if (line.find("make-sample \"") == std::string::npos || !line.starts_with("d=")) continue;
    line = line.substr(0, line.find("   #"));
    for (const char* folder : {"build-release/", "build/"}) {
      for (std::size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, std::strlen(folder), bin);
    }
    lines.push_back(line);
  }
  return lines;
}

// Each line runs as written, as root and as a user: it writes the sample
// into a folder of its own and starts tamiro on it.
TEST(SampleTool, ReadmeLinesRunAsWritten) {
  for (bool as_user : {false, true}) {
    if (as_user && !running_as_root()) continue;  // the run above was a user's already
    Sandbox sandbox;
    fs::path bin = sandbox.work() / "bin";
    fs::path tmp = sandbox.work() / "tmp";
    fs::create_directories(bin);
    fs::create_directories(tmp);
    fs::permissions(tmp, fs::perms::all | fs::perms::sticky_bit);
    for (const fs::path& program : {fs::path(TAMIRO_BINARY), fs::path(TAMIRO_SAMPLE_MAKER)}) {
      fs::copy_file(program, bin / program.filename());
      fs::permissions(bin / program.filename(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
    std::vector<std::string> lines = readme_sample_lines(bin.string() + "/");
    ASSERT_EQ(lines.size(), 2u) << "the install's line and the build's";
    for (const std::string& line : lines) {
      RunOptions options = as_user ? as_nobody() : RunOptions{};
      options.wrapper = {"sh", "-c", line};
      options.environment = {"PATH=" + bin.string() + ":/usr/bin:/bin", "TMPDIR=" + tmp.string(), "LC_ALL=C.UTF-8"};
      RunResult result = sandbox.run("taro\nYq\nY", options);
      EXPECT_EQ(result.status, 0) << line << "\n" << result.err;
      EXPECT_TRUE(result.out.starts_with("wrote " + tmp.string() + "/")) << line << "\n" << result.out;
      EXPECT_NE(result.err.find(expect::prompt), std::string::npos) << line << ": tamiro ran on it";
    }
    std::vector<fs::path> made;
    for (const fs::directory_entry& entry : fs::directory_iterator(tmp)) made.push_back(entry.path());
    ASSERT_EQ(made.size(), 2u) << "a folder of its own for each run";
    for (const fs::path& folder : made) EXPECT_EQ(read_file(folder / "kx.exe"), sample()) << folder;
  }
}

}  // namespace
