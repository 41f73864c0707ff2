// make-sample, run as the README runs it: it only ever makes a new file, so
// that trying it in a real kx folder cannot destroy the real kx.exe.
#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
