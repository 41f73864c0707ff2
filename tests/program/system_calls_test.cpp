// How the program meets the system, seen through strace: the target is read
// and written in chunks of at most 32000 bytes, and redirected output leaves
// in blocks of 512 bytes.
#include <filesystem>
#include <regex>
#include <sstream>

#include "program/program_test.h"

namespace {

struct Trace {
  bool target_opened = false;
  std::vector<long> target_reads;   // counts asked for from kx.exe
  std::vector<long> target_writes;  // counts written to kx.exe's replacement
  std::vector<long> in_place_writes;  // counts written into kx.exe itself
  bool truncated = false;
  std::vector<long> error_writes;   // counts written to standard error
};

// Follows the descriptors of kx.exe and of the file that replaces it.
Trace traced(Sandbox& sandbox, const std::string& input) {
  std::string log = (sandbox.work().parent_path() / "io" / "trace").string();
  RunOptions options;
  options.wrapper = {"strace", "-qq", "-s", "0", "-e", "signal=none", "-E", "ASAN_OPTIONS=detect_leaks=0",
                     "-e", "trace=openat,read,write,pwrite64,close,ftruncate", "-o", log};
  sandbox.run(input, options);
  Bytes bytes = read_file(log);
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  const std::regex open_target(R"re(^openat\(.*"kx\.exe", O_RDONLY.*\) = (\d+))re");
  // Unnamed, or hidden under a name of its own where there are no unnamed files.
  const std::regex open_sibling(R"re(^openat\(\d+, "(?:\.|\.kx\.exe\.tamiro-[^"]*)", .*(?:O_TMPFILE|O_EXCL).*\) = (\d+))re");
  const std::regex call(R"re(^(read|write|close)\((\d+)(?:, .*, (\d+))?\) += (-?\d+))re");
  const std::regex in_place(R"re(^pwrite64\(\d+, .*, (\d+), \d+\) += (-?\d+))re");
  Trace trace;
  int reading = -1;
  int writing = -1;
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, in_place)) {
      trace.in_place_writes.push_back(std::stol(match[2]));
    } else if (line.starts_with("ftruncate(")) {
      trace.truncated = true;
    } else if (std::regex_search(line, match, open_target)) {
      reading = std::stoi(match[1]);
      trace.target_opened = true;
    } else if (std::regex_search(line, match, open_sibling)) {
      writing = std::stoi(match[1]);
    } else if (std::regex_search(line, match, call)) {
      int fd = std::stoi(match[2]);
      std::string name = match[1];
      if (name == "close") {
        if (fd == reading) reading = -1;
        if (fd == writing) writing = -1;
      } else if (name == "read" && fd == reading) {
        trace.target_reads.push_back(std::stol(match[3]));
      } else if (name == "write" && fd == writing) {
        trace.target_writes.push_back(std::stol(match[4]));
      } else if (name == "write" && fd == 2) {
        trace.error_writes.push_back(std::stol(match[4]));
      }
    }
  }
  return trace;
}

using Counts = std::vector<long>;

class SystemCalls : public testing::Test {
 protected:
  void SetUp() override {
    if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  }
  Sandbox sandbox;
};

TEST_F(SystemCalls, TargetOf60000BytesMovesInTwoChunksEachWay) {
  TargetSpec spec = small_spec();
  spec.total_size = 60000;
  sandbox.write_target(spec);
  Trace trace = traced(sandbox, "e\nY");
  EXPECT_EQ(trace.target_reads, (Counts{32000, 28000}));
  EXPECT_EQ(trace.target_writes, (Counts{32000, 28000}));
}

// A second name keeps the file where it is: only the changed bytes of the
// block are written into it, and it is never cut.
TEST_F(SystemCalls, InPlaceRewriteWritesOnlyTheChangedBytes) {
  TargetSpec spec = small_spec();
  spec.total_size = 60000;
  BuiltTarget built = build_target(spec);
  sandbox.write_target(built.bytes);
  std::filesystem::create_hard_link(sandbox.target_path(), sandbox.work() / "second-name.exe");
  Trace trace = traced(sandbox, "n\nJIRO\nYe\nY");
  EXPECT_FALSE(trace.truncated);
  EXPECT_EQ(trace.target_writes, Counts{});
  EXPECT_EQ(trace.in_place_writes, Counts{2}) << "TARO becomes JIRO: two bytes differ";
  Bytes expected = built.bytes;
  std::copy_n("JI", 2, expected.begin() + static_cast<long>(built.block_offset + block_field::nickname));
  EXPECT_EQ(sandbox.target(), expected);
}

TEST_F(SystemCalls, EmptyTargetIsOpenedButNeverRead) {
  sandbox.write_target(Bytes{});
  Trace trace = traced(sandbox, "");
  EXPECT_TRUE(trace.target_opened);
  EXPECT_EQ(trace.target_reads, Counts{});
}

TEST_F(SystemCalls, RedirectedErrorsLeaveInBlocksOf512Bytes) {
  sandbox.write_target(small_spec());
  Trace trace = traced(sandbox, "?\n?\n?\nq\nY");
  std::size_t total = expect::banner.size() + 3 * (expect::prompt.size() + expect::help.size() + 1) +
                      expect::prompt.size() + expect::quit.size() + 2;
  Counts blocks(total / 512, 512);
  blocks.push_back(static_cast<long>(total % 512));
  EXPECT_EQ(trace.error_writes, blocks);
}

}  // namespace

namespace {

// The save takes its build's own way: an unnamed sibling where the build
// uses Linux's facilities, a hidden one under a name of its own where it
// takes the plain POSIX paths.
TEST(SystemCallsOfTheBuild, SiblingIsUnnamedOnlyWithTheLinuxExtensions) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  std::filesystem::path log = sandbox.work().parent_path() / "calls.log";
  RunOptions options;
  options.wrapper = {"strace", "-qq", "-f", "-o", log.string(), "-e", "trace=openat,linkat,renameat",
                     "-E", "ASAN_OPTIONS=detect_leaks=0"};
  RunResult result = sandbox.run("d0\nYe\nY", options);
  EXPECT_EQ(result.status, 0) << result.err;
  Bytes bytes = read_file(log);
  std::string record(bytes.begin(), bytes.end());
  bool unnamed = record.find("O_TMPFILE") != std::string::npos;
  bool hidden = record.find("\".kx.exe.tamiro-") != std::string::npos &&
                record.find("O_WRONLY|O_CREAT|O_EXCL") != std::string::npos;
  EXPECT_EQ(unnamed, linux_extensions) << record;
  EXPECT_EQ(hidden, !linux_extensions) << record;
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

}  // namespace
