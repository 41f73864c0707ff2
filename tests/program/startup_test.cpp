// Start-up checks, the command dispatch and the ways a run ends.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "program/program_test.h"

namespace {

// The small target with its capacity field overwritten.
Bytes with_capacity_field(std::uint16_t value) {
  // The field is overwritten after the target is built, so slots and marker stay where the
  // original capacity put them and only the stored number disagrees. The cast keeps the bit
  // pattern: 0xFFFE is stored as -2.
  BuiltTarget target = build_target(small_spec());
  put_le16(target.bytes, target.block_offset + block_field::capacity, static_cast<std::int16_t>(value));
  return target.bytes;
}

// One start-up run: the file to place as kx.exe and what the program must answer to it. The
// expected error text leaves the banner out, since the test strips it before comparing.
struct StartupCase {
  const char* name;
  // A function rather than ready bytes, so a target is built only when its own case runs.
  std::function<Bytes()> target;
  std::string err_after_banner;
  std::string out;
  int status;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of a dump of the struct's bytes.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

// Layout failures print two hex offsets from the block's start: where the marker was found, then
// where the capacity puts it, 0x51 + 0x2c * capacity cut to 16 bits. Capacity 10 gives 0x209, so a
// marker one slot late is found at 0x235 and one slot early at 0x1dd. Capacity -2 gives 81 - 88 =
// -7, printed as fff9; 32767 gives 1441829, whose low 16 bits are 0x25. Cases that break two rules
// at once pin the order of the checks: layout, then version, then count.
const StartupCase startup_cases[] = {
    {"valid_target_reaches_the_prompt", [] { return built([](TargetSpec&) {}); }, ends_at_prompt(), "", 1},
    {"size_60000_is_accepted",
     [] { return built([](TargetSpec& s) { s.total_size = 60000; }); }, ends_at_prompt(), "", 1},
    {"size_60001_is_refused",
     [] { return built([](TargetSpec& s) { s.total_size = 60001; }); },
     expect::load_size + expect::file_line("kx.exe"), "", 1},
    {"empty_file_has_no_signature", [] { return Bytes{}; }, expect::no_signature, "", 1},
    {"no_signature", [] { return Bytes(5000, 'Q'); }, expect::no_signature, "", 1},
    {"no_end_marker", [] { return built([](TargetSpec& s) { s.with_end_marker = false; }); },
     expect::no_marker, "", 1},
    {"marker_one_slot_late", [] { return built([](TargetSpec& s) { s.marker_shift_slots = 1; }); },
     expect::layout, "\n\t235\t209\n", 1},
    {"marker_one_slot_early", [] { return built([](TargetSpec& s) { s.marker_shift_slots = -1; }); },
     expect::layout, "\n\t1dd\t209\n", 1},
    {"negative_capacity_wraps_in_the_diagnostic", [] { return with_capacity_field(0xFFFE); },
     expect::layout, "\n\t209\tfff9\n", 1},
    {"largest_capacity_wraps_in_the_diagnostic", [] { return with_capacity_field(0x7FFF); },
     expect::layout, "\n\t209\t25\n", 1},
    {"version_4_is_refused", [] { return built([](TargetSpec& s) { s.version = '4'; }); },
     expect::version, "", 1},
    {"layout_is_checked_before_version",
     [] { return built([](TargetSpec& s) { s.version = '4'; s.marker_shift_slots = 1; }); },
     expect::layout, "\n\t235\t209\n", 1},
    {"count_above_capacity_is_refused",
     [] { return built([](TargetSpec& s) { s.count = 11; }); }, expect::count_abnormal, "", 1},
    {"negative_count_is_refused", [] { return built([](TargetSpec& s) { s.count = -1; }); },
     expect::count_abnormal, "", 1},
    {"version_is_checked_before_count",
     [] { return built([](TargetSpec& s) { s.count = 11; s.version = '2'; }); }, expect::version, "", 1},
    {"count_equal_to_capacity_is_valid",
     [] { return built([](TargetSpec& s) { s.count = 10; }); }, ends_at_prompt(), "", 1},
    {"capacity_0_with_marker_behind_the_header",
     [] { return built([](TargetSpec& s) { s.capacity = 0; s.definitions.clear(); }); },
     ends_at_prompt(), "", 1},
    {"marker_at_the_very_end", [] { return built([](TargetSpec& s) { s.trailing_bytes = 0; }); },
     ends_at_prompt(), "", 1},
    {"second_signature_behind_the_block",
     [] { return built([](TargetSpec& s) { s.signature_after_block = true; }); }, ends_at_prompt(), "", 1},
    {"marker_right_behind_a_short_image",
     [] {
       Bytes bytes(100, 0);
       // The marker follows the 38-byte signature directly, so it is found at 0x26. The expected
       // 0x51 is the header without any slot, which means the capacity counts as 0 here.
       std::string block = "Quorvelmandristakelbonn for MIX by OskEnd of Filename Definition List";
       std::copy(block.begin(), block.end(), bytes.begin() + 20);
       // Cuts the 100 bytes to 20 + 69 = 89, so the file ends with the marker's last byte.
       bytes.resize(20 + block.size());
       return bytes;
     },
     expect::layout, "\n\t26\t51\n", 1},
};

class StartupChecks : public testing::TestWithParam<StartupCase> {};

// With empty input even an accepted target ends with status 1, at the first prompt. Status alone
// therefore can't tell acceptance from refusal; the error text does.
TEST_P(StartupChecks, PrintTheirMessagesInOrderAndTouchNothing) {
  const StartupCase& c = GetParam();
  Sandbox sandbox;
  // Built once and kept, so the file can be compared with exactly what was written.
  Bytes target = c.target();
  sandbox.write_target(target);
  RunResult result = sandbox.run("");
  EXPECT_EQ(after_banner(result), c.err_after_banner);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(sandbox.target(), target);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Targets, StartupChecks, testing::ValuesIn(startup_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The input would quit with status 0 if the command loop were reached, so status 1 shows that the
// run stopped while loading.
TEST(Startup, MissingTargetIsReportedAfterTheBanner) {
  Sandbox sandbox;
  RunResult result = sandbox.run("q\nY");
  EXPECT_EQ(result.err, expect::banner + expect::load_open + expect::file_line("kx.exe") +
                            expect::load_reason("見つかりません"));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(sandbox.entries().empty()) << "nothing may be created";
}

// Something does exist under the name, so the message opens with the read failure's line, not the
// open failure's line that a missing file gets.
TEST(Startup, UnreadableTargetIsAReadFailure) {
  Sandbox sandbox;
  std::filesystem::create_directory(sandbox.target_path());  // examinable, but reads fail
  RunResult result = sandbox.run("");
  EXPECT_EQ(result.err, expect::banner + expect::load_read + expect::file_line("kx.exe") +
                            expect::load_reason("通常のファイルではありません"));
  EXPECT_EQ(result.status, 1);
}

// A kx.exe its user may not read: the dialogue's line, then the file and why.
TEST(Startup, TargetWithoutReadPermissionNamesTheFileAndTheReason) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  // Root ignores permission bits, which is why the run below goes through as_nobody().
  std::filesystem::permissions(sandbox.target_path(), std::filesystem::perms::none);
  RunResult result = sandbox.run("q\nY", as_nobody());
  EXPECT_EQ(result.err, expect::banner + expect::load_read + expect::file_line("kx.exe") +
                            expect::load_reason("アクセス権限がありません"));
  EXPECT_EQ(result.status, 1);
  // Access must come back before the comparison, or an ordinary user running the tests could not
  // read the file either.
  std::filesystem::permissions(sandbox.target_path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(sandbox.target(), target);
}

// The real block behind the stray signature is valid, so a search that settled on the second one
// would reach the prompt. The layout error shows that the first one was used.
TEST(Startup, FirstOfTwoSignaturesDecides) {
  TargetSpec spec = small_spec();
  spec.signature_before_block = true;
  BuiltTarget target = build_target(spec);
  const std::size_t stray = 32;
  // No real header stands at the stray signature, so the capacity is whatever bytes lie at that
  // field's offset. The test reads it from the built target instead of assuming a value.
  std::int16_t stray_capacity = read_le16(target.bytes, stray + block_field::capacity);
  long found = static_cast<long>(slot_offset(target, 10) - stray);  // the marker follows slot 9
  long expected = static_cast<long>(block_field::first_slot + slot_field::size * stray_capacity);
  char diagnostic[64];
  // The mask mirrors the 16-bit wrap of the program's diagnostic and also folds a negative offset
  // into four hex digits.
  std::snprintf(diagnostic, sizeof diagnostic, "\n\t%lx\t%lx\n", found, expected & 0xFFFF);

  Sandbox sandbox;
  sandbox.write_target(target.bytes);
  RunResult result = sandbox.run("");
  EXPECT_EQ(after_banner(result), expect::layout);
  EXPECT_EQ(result.out, diagnostic);
  EXPECT_EQ(result.status, 1);
}

// --- The command loop ------------------------------------------------------

struct DialogueCase {
  const char* name;
  // Raw bytes for standard input. A std::string can carry a NUL, provided its length is given
  // explicitly, as the NUL case does.
  std::string input;
  std::string err_after_banner;
  int status;
};

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

// These strings must stay above dialogue_cases: namespace-scope objects are initialized in order
// of definition, and the table copies from them. A command that doesn't end the run is followed by
// an empty line and a new prompt, where the input then runs out.
const std::string blank_then_end = "\n" + ends_at_prompt();
// The echo is a lower-case y whichever accepted byte was typed: Y, y or 0xDD.
const std::string quit_yes = expect::prompt + expect::quit + "y\n";
const std::string quit_no = expect::prompt + expect::quit + "n\n" + expect::cancelled;

// A command takes a whole line but an answer takes one byte. In "q\nx\n" the x answers no and the
// newline left over is read as an empty command, hence one more prompt than for "q\n\n", where the
// newline itself is the answer. Ctrl-Z ends the input for good, so a Y behind it is never read.
const DialogueCase dialogue_cases[] = {
    {"help", "?\n", expect::prompt + expect::help + blank_then_end, 1},
    {"unknown_letter", "x\n", expect::prompt + blank_then_end, 1},
    {"empty_line", "\n", expect::prompt + blank_then_end, 1},
    {"leading_blank_matches_nothing", " q\nY", expect::prompt + "\n" + expect::prompt + "\n" + ends_at_prompt(), 1},
    {"help_word_starts_with_h", "help\n", expect::prompt + blank_then_end, 1},
    {"shift_jis_lead_byte_matches_nothing", "\x82\xa0q\n", expect::prompt + blank_then_end, 1},
    {"katakana_byte_matches_nothing", "\xdd\n", expect::prompt + blank_then_end, 1},
    {"quit_yes", "q\nY", quit_yes, 0},
    {"quit_lower_y", "q\ny", quit_yes, 0},
    {"quit_katakana_n_is_yes", "q\n\xdd", quit_yes, 0},
    {"quit_word_acts_as_q", "quit\nY", quit_yes, 0},
    // Redirected, an answer is one byte: ｙ's lead byte is no, and its trail
    // byte is the next line.
    {"redirected_full_width_y_is_no", "q\n\x82\x99", quit_no + "\n" + expect::prompt + blank_then_end, 1},
    {"quit_upper_case", "Q\nY", quit_yes, 0},
    {"quit_no", "q\nn", quit_no + blank_then_end, 1},
    {"quit_enter_is_no", "q\n\n", quit_no + blank_then_end, 1},
    {"quit_other_key_is_no", "q\nx\n", quit_no + "\n" + expect::prompt + blank_then_end, 1},
    {"quit_at_end_of_input_is_no", "q\n", quit_no + blank_then_end, 1},
    {"quit_no_then_quit_yes", "q\nNq\nY", quit_no + "\n" + quit_yes, 0},
    {"exit_word_acts_as_e", "exit\nY", expect::prompt + expect::write_back + "y\n", 0},
    {"write_back_no", "e\nN", expect::prompt + expect::write_back + "n\n" + expect::cancelled + blank_then_end, 1},
    {"crlf_lines", "?\r\nq\r\nY", expect::prompt + expect::help + "\n" + quit_yes, 0},
    {"last_line_without_newline", "?", expect::prompt + expect::help + blank_then_end, 1},
    {"ctrl_z_ends_the_input", "?\x1aq\nY", expect::prompt + expect::help + blank_then_end, 1},
    {"ctrl_z_at_a_question_is_no", "q\n\x1aY", quit_no + blank_then_end, 1},
    {"lone_cr_stays_in_the_line", "\rq\nY",
     expect::prompt + "\n" + expect::prompt + "\n" + ends_at_prompt(), 1},
    {"long_line_rest_is_dropped", "q" + std::string(200, 'x') + "\nY", quit_yes, 0},
    {"long_line_rest_is_not_a_line", std::string(80, 'x') + "q\nY",
     expect::prompt + "\n" + expect::prompt + "\n" + ends_at_prompt(), 1},
    {"nul_ends_the_line_text", std::string("\0q\nq\nY", 6), expect::prompt + "\n" + quit_yes, 0},
    {"input_closed_from_the_start", "", ends_at_prompt(), 1},
};

class CommandLoop : public testing::TestWithParam<DialogueCase> {};

TEST_P(CommandLoop, AnswersEachLineAndEndsWithTheRightStatus) {
  const DialogueCase& c = GetParam();
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  RunResult result = sandbox.run(c.input);
  EXPECT_EQ(after_banner(result), c.err_after_banner);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, c.status);
  // Holds for the confirmed write-back too: with no edit made, saving must reproduce the same
  // bytes.
  EXPECT_EQ(sandbox.target(), target);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLoop, testing::ValuesIn(dialogue_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
