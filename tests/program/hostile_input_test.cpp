// Input no user means to give, and targets no program wrote: the run ends
// cleanly, and kx.exe stays as it was.
#include <filesystem>
#include <random>
#include <sstream>

#include "program/program_test.h"

namespace {

// Random bytes that never start a write-back or a quit, so every run must end
// at the prompt with the input error.
std::string random_input(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    do {
      byte = static_cast<char>(random() & 0xFF);
    } while (byte == 'e' || byte == 'E' || byte == 'q' || byte == 'Q');
  }
  return bytes;
}

struct HostileCase {
  const char* name;
  std::string input;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const HostileCase hostile_cases[] = {
    {"random_bytes_1", random_input(65536, 1)},
    {"random_bytes_2", random_input(65536, 2)},
    {"random_bytes_3", random_input(4096, 3)},
    {"nul_bytes", std::string(10000, '\0')},
    {"four_megabytes_without_newline", std::string(4 << 20, 'l')},
    {"lone_carriage_returns", std::string(5000, '\r')},
    {"ctrl_z_in_mid_line", "l\ni0\nAB\x1a" "CD\nEF\nY"},
    {"every_command_with_garbage", "l\xff\xfe\ni\x80\x81\n\x82\n\x83\nY\nd\x1b[A\no-0\n\n\nn\n\xdd\xdd\xdd\xdd\xdd\xdd\xdd\xdd\xdd\n"},
    {"dialogue_cut_short", "i0\n"},
};

class HostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, EndsWithTheInputErrorAndLeavesTheFile) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  RunResult result = sandbox.run(GetParam().input);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 1);
  const std::string& end = expect::input_error;
  ASSERT_GE(result.err.size(), end.size());
  EXPECT_EQ(result.err.substr(result.err.size() - end.size()), end);
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostileInput, testing::ValuesIn(hostile_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileStreams, ClosedStandardInputIsTheEndOfInput) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  RunOptions options;
  options.closed_streams = {0};
  RunResult result = sandbox.run("", options);
  EXPECT_EQ(after_banner(result), ends_at_prompt());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox.target(), target);
}

TEST(HostileStreams, ClosedOutputStreamsNeverReachTheSavedFile) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  RunOptions options;
  options.closed_streams = {1, 2};
  RunResult result = sandbox.run("?\nl\ne\nY", options);
  EXPECT_EQ(result.status, 3) << "done, but the output was lost";
  EXPECT_EQ(sandbox.target(), target) << "help or listing text landed in kx.exe";
}

class FullOutput : public testing::TestWithParam<Build> {
 protected:
  void SetUp() override { SKIP_WITHOUT_BUILD(GetParam()); }
};

// Output that cannot be written is no success: the session and the save go
// on, and the run ends with status 3 and a line that says so.
TEST_P(FullOutput, EndsWithStatus3) {
  const Build build = GetParam();
  struct Case {
    const char* input;
    int status;
  };
  for (Case c : {Case{"l\nq\nY", 3}, Case{"l\nd0\nYe\nY", 3}, Case{"l\n", 1}}) {
    Sandbox sandbox;
    Bytes target = sandbox.write_target(small_spec());
    RunOptions options = options_for(build);
    options.wrapper.insert(options.wrapper.begin(), {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full"});
    options.environment.push_back("LC_ALL=C");
    RunResult result = sandbox.run(c.input, options);
    EXPECT_EQ(result.status, c.status) << c.input;
    bool told = result.err.ends_with(as_written(build, "tamiro: done, but some output could not be written: no space left on the disk\n"));
    EXPECT_EQ(told, c.status == 3) << c.input << ": status 1 keeps its meaning";
    bool saved = std::string(c.input).find('e') != std::string::npos;
    EXPECT_EQ(sandbox.target() != target, saved) << c.input << ": the save goes on";
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, FullOutput, testing::Values(Build::linux_build, Build::windows_under_wine),
                         build_name);

TEST(HostileStreams, DirectoryAsStandardInputIsAnInputError) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  RunOptions options;
  options.stdin_path = sandbox.work();
  RunResult result = sandbox.run("", options);
  EXPECT_EQ(after_banner(result), ends_at_prompt());
  EXPECT_EQ(result.status, 1);
}

// Damaged targets: each is refused at start-up, or edited and saved without
// touching a byte outside the block. A whole editing session runs on each,
// and ends by saving.
enum class Outcome { refused, saved };

struct DamagedCase {
  const char* name;
  void (*damage)(BuiltTarget&);
  Outcome outcome;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

void put16(BuiltTarget& t, std::size_t field, std::uint16_t value) {
  put_le16(t.bytes, t.block_offset + field, static_cast<std::int16_t>(value));
}

const DamagedCase damaged_cases[] = {
    {"count_32767", [](BuiltTarget& t) { put16(t, block_field::count, 0x7FFF); }, Outcome::refused},
    {"count_minus_32768", [](BuiltTarget& t) { put16(t, block_field::count, 0x8000); }, Outcome::refused},
    {"capacity_minus_1", [](BuiltTarget& t) { put16(t, block_field::capacity, 0xFFFF); }, Outcome::refused},
    {"capacity_32767", [](BuiltTarget& t) { put16(t, block_field::capacity, 0x7FFF); }, Outcome::refused},
    {"signature_cut_by_the_end", [](BuiltTarget& t) { t.bytes.resize(t.block_offset + 20); }, Outcome::refused},
    {"marker_cut_by_the_end", [](BuiltTarget& t) { t.bytes.resize(slot_offset(t, 10) + 30); }, Outcome::refused},
    {"nickname_without_nul", [](BuiltTarget& t) {
       std::fill_n(t.bytes.begin() + static_cast<std::ptrdiff_t>(t.block_offset + block_field::nickname), 9, 'N');
     },
     Outcome::saved},
    {"every_slot_without_nul", [](BuiltTarget& t) {
       std::fill(t.bytes.begin() + static_cast<std::ptrdiff_t>(slot_offset(t, 0)),
                 t.bytes.begin() + static_cast<std::ptrdiff_t>(slot_offset(t, 10)), 0xFC);
     },
     Outcome::saved},
};

class DamagedTarget : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedTarget, IsRefusedOrEditedWithinTheBlock) {
  const DamagedCase& c = GetParam();
  BuiltTarget target = build_target(small_spec());
  c.damage(target);
  Sandbox sandbox;
  sandbox.write_target(target.bytes);
  RunResult result = sandbox.run("\nl\nd0\nYo0\nA\nB\nYi0\nC\nD\nYl\nn\nX\nYl\ne\nY");
  EXPECT_EQ(result.signal, 0);
  Bytes after = sandbox.target();
  if (c.outcome == Outcome::refused) {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(after_banner(result).find(expect::prompt), std::string::npos) << "refused before the first prompt";
    EXPECT_EQ(after, target.bytes);
    return;
  }
  EXPECT_EQ(result.status, 0) << "the session saved";
  ASSERT_EQ(after.size(), target.bytes.size());
  EXPECT_NE(after, target.bytes) << "the edits reached the file";
  // Only the nickname, the count and the slots may change.
  std::size_t editable_begin = target.block_offset + block_field::nickname;
  std::size_t editable_end = slot_offset(target, 10);
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i < editable_begin || i >= editable_end || (i >= editable_begin + 9 && i < editable_begin + 11)) {
      ASSERT_EQ(after[i], target.bytes[i]) << "byte " << i << " lies outside what may be edited";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, DamagedTarget, testing::ValuesIn(damaged_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// All three standard descriptors closed at start: the save's file must not
// take the number of one of them, or messages meant for it would land in
// kx.exe. They hold /dev/null instead, and what was meant for them is lost.
TEST(HostileStreams, AllStandardStreamsClosedLeaveTheSavedFileWhole) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  RunOptions dump;
  dump.arguments = {"--dump"};
  std::string text = sandbox.run("", dump).out;
  ASSERT_NE(text.find("nickname\t"), std::string::npos) << text;
  std::string edited = with_nickname(text, "JIRO");
  std::filesystem::path list = sandbox.work().parent_path() / "list.txt";
  write_file(list, edited);

  Sandbox reference;
  reference.write_target(small_spec());
  RunOptions load;
  load.arguments = {"--load", list.string()};
  ASSERT_EQ(reference.run("", load).status, 0);

  load.closed_streams = {0, 1, 2};
  RunResult result = sandbox.run("", load);
  EXPECT_EQ(sandbox.target(), reference.target());
  EXPECT_EQ(result.status, 3) << "saved whole, but the line that says so was lost";
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});

  // Only the buffering would keep messages out of a kx.exe opened as
  // descriptor 2: see that it never is.
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  std::filesystem::path log = sandbox.work().parent_path() / "opens.log";
  load.wrapper = {"strace", "-qq", "-f", "-o", log.string(), "-e", "trace=openat", "-E", "ASAN_OPTIONS=detect_leaks=0"};
  sandbox.run("", load);
  Bytes record = read_file(log);
  std::istringstream lines(std::string(record.begin(), record.end()));
  int opens = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("kx.exe") == std::string::npos || line.find(" = ") == std::string::npos) continue;
    ++opens;
    EXPECT_GT(std::stoi(line.substr(line.rfind(" = ") + 3)), 2) << line;
  }
  EXPECT_GT(opens, 0) << "kx.exe was opened";
}

}  // namespace

namespace {

// A script saved as UTF-8 with a BOM (Notepad's default) is no Shift_JIS
// script: it ends as at the end of input, with a line that says why, and
// nothing is written.
TEST(HostileStreams, ScriptWithAUtf8BomEndsAsAtTheEndOfInput) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  RunResult result = sandbox.run("\xEF\xBB\xBFl\ne\nY");
  EXPECT_EQ(after_banner(result), expect::prompt + expect::script_has_bom + expect::input_error);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(sandbox.target(), target);
}

// Where the BOM's line answers the start-up's nickname question, the rest
// of the script is not read either: no command of it runs.
TEST(HostileStreams, ScriptWithAUtf8BomAtTheNicknameEndsThere) {
  Sandbox sandbox;
  TargetSpec spec = small_spec();
  spec.nickname = "MIXen";
  Bytes target = sandbox.write_target(spec);
  RunResult result = sandbox.run("\xEF\xBB\xBFtaro\nY" "d0\nY" "e\nY");
  EXPECT_EQ(after_banner(result), expect::nickname_question + expect::script_has_bom + expect::prompt +
                                      expect::input_error);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(sandbox.target(), target);
}

}  // namespace
