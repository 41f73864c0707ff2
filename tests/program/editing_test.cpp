// Listing, inserting, deleting, overwriting and the nickname, seen through the
// streams and through the whole target file after 'e'.
#include <functional>

#include "program/program_test.h"

namespace {

// The expected file: the original image with the changes a case names.
class ExpectedImage {
 public:
  explicit ExpectedImage(const BuiltTarget& target) : target_(target) {}
  ExpectedImage& count(int n) {
    put_le16(target_.bytes, target_.block_offset + block_field::count, static_cast<std::int16_t>(n));
    return *this;
  }
  ExpectedImage& copy_slot(int from, int to) {
    Bytes slot(target_.bytes.begin() + at(from), target_.bytes.begin() + at(from) + slot_field::size);
    std::copy(slot.begin(), slot.end(), target_.bytes.begin() + at(to));
    return *this;
  }
  ExpectedImage& conference(int slot, const std::string& text) { return put(at(slot), text); }
  ExpectedImage& file(int slot, const std::string& text) { return put(at(slot) + slot_field::file_name, text); }
  ExpectedImage& nickname(const std::string& text) {
    return put(static_cast<std::ptrdiff_t>(target_.block_offset + block_field::nickname), text);
  }
  const Bytes& bytes() const { return target_.bytes; }

 private:
  std::ptrdiff_t at(int slot) const { return static_cast<std::ptrdiff_t>(slot_offset(target_, slot)); }
  ExpectedImage& put(std::ptrdiff_t offset, const std::string& text) {
    std::copy(text.begin(), text.end(), target_.bytes.begin() + offset);
    target_.bytes[static_cast<std::size_t>(offset) + text.size()] = 0;
    return *this;
  }
  BuiltTarget target_;
};

// Longer names than the small target's, over a filler that shows which bytes
// stay behind each NUL.
TargetSpec long_names_spec() {
  TargetSpec spec;
  spec.capacity = 4;
  spec.nickname = "TARO";
  spec.slot_filler = 0xEE;
  spec.definitions = {{"FIRST CONFERENCE", "LONGNAME.TXT"},
                      {"SECOND CONFERENCE", "SECOND.DAT"},
                      {"THIRD CONFERENCE", "THIRD.LOG"}};
  return spec;
}

std::string sj(const char* utf8) { return to_sjis(utf8); }
const std::string kanji_15 = sj("一二三四五六七八九十百千万億兆");     // 30 bytes
const std::string kanji_6 = sj("一二三四五六");                       // 12 bytes
const std::string end_after_blank = "\n" + ends_at_prompt();
const std::string saved = expect::prompt + expect::write_back + "y\n";
// A refused number: its message, the cancellation line, and the input ends at the prompt.
std::string refused() { return expect::prompt + expect::invalid_number + expect::cancelled + end_after_blank; }

std::string conference_dialogue(const std::string& conference, const std::string& file, bool yes) {
  return expect::conference_prompt + expect::file_prompt + expect::definition_shown(conference, file) +
         (yes ? "y\n" : "n\n");
}

// How a case's target differs from long_names_spec().
using SpecChange = void (*)(TargetSpec&);
void as_is(TargetSpec&) {}
void full_list(TargetSpec& s) { s.capacity = 3; }
void empty_list(TargetSpec& s) { s.definitions.clear(); }
void no_capacity(TargetSpec& s) {
  s.capacity = 0;
  s.definitions.clear();
}
void default_nickname(TargetSpec& s) { s.nickname = "MIXen"; }
void nickname_mixen2(TargetSpec& s) { s.nickname = "MIXen2"; }

struct EditCase {
  const char* name;
  SpecChange spec_change;
  std::string input;
  std::function<std::string()> err_after_banner;
  std::function<void(ExpectedImage&)> change;  // what 'e' must have written; null: file unchanged
  int status;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

const EditCase edit_cases[] = {
    // --- insert ---------------------------------------------------------
    {"insert_at_0_moves_every_slot_up", as_is, "i0\nNEW\nN.TXT\nYe\nY",
     [] { return expect::prompt + conference_dialogue("NEW", "N.TXT", true) + "\n" + saved; },
     [](ExpectedImage& e) {
       e.copy_slot(2, 3).copy_slot(1, 2).copy_slot(0, 1).conference(0, "NEW").file(0, "N.TXT").count(4);
     },
     0},
    {"insert_in_the_middle", as_is, "i2\nNEW\nN.TXT\nYe\nY",
     [] { return expect::prompt + conference_dialogue("NEW", "N.TXT", true) + "\n" + saved; },
     [](ExpectedImage& e) { e.copy_slot(2, 3).conference(2, "NEW").file(2, "N.TXT").count(4); }, 0},
    {"insert_at_the_end_writes_over_leftover_bytes", as_is, "i3\nNEW\nN.TXT\nYe\nY",
     [] { return expect::prompt + conference_dialogue("NEW", "N.TXT", true) + "\n" + saved; },
     [](ExpectedImage& e) { e.conference(3, "NEW").file(3, "N.TXT").count(4); }, 0},
    {"insert_limits_count_bytes", as_is,
     "i\n" + kanji_15 + "X\n" + kanji_15 + "\n" + kanji_6 + "X\n" + kanji_6 + "\nYe\nY",
     [] {
       return expect::prompt + expect::conference_prompt + expect::conference_too_long +
              expect::conference_prompt + expect::file_prompt + expect::file_too_long +
              expect::file_prompt + expect::definition_shown(kanji_15, kanji_6) + "y\n" + "\n" + saved;
     },
     [](ExpectedImage& e) {
       e.copy_slot(2, 3).copy_slot(1, 2).copy_slot(0, 1).conference(0, kanji_15).file(0, kanji_6).count(4);
     },
     0},
    {"insert_accepts_empty_names", as_is, "i1\n\n\nYe\nY",
     [] { return expect::prompt + conference_dialogue("", "", true) + "\n" + saved; },
     [](ExpectedImage& e) { e.copy_slot(2, 3).copy_slot(1, 2).conference(1, "").file(1, "").count(4); }, 0},
    {"insert_keeps_a_lone_cr", as_is, "i3\nA\rB\r\nF\nYe\nY",
     [] { return expect::prompt + conference_dialogue("A\rB", "F", true) + "\n" + saved; },
     [](ExpectedImage& e) { e.conference(3, "A\rB").file(3, "F").count(4); }, 0},
    {"insert_past_the_count_is_refused", as_is, "i4\n",
     refused, nullptr, 1},
    {"insert_negative_is_refused", as_is, "i-1\n",
     refused, nullptr, 1},
    {"insert_number_wraps_at_16_bits", as_is, "i65539\nNEW\nN\nYe\nY",
     [] { return expect::prompt + conference_dialogue("NEW", "N", true) + "\n" + saved; },
     [](ExpectedImage& e) { e.conference(3, "NEW").file(3, "N").count(4); }, 0},
    {"insert_answered_no_changes_nothing", as_is, "i0\nNEW\nN.TXT\nNe\nY",
     [] {
       return expect::prompt + conference_dialogue("NEW", "N.TXT", false) + expect::cancelled + "\n" + saved;
     },
     [](ExpectedImage&) {}, 0},
    {"insert_ended_by_the_input", as_is, "i0\nNEW\n",
     [] { return expect::prompt + expect::conference_prompt + expect::file_prompt + expect::cancelled + end_after_blank; },
     nullptr, 1},
    {"insert_on_a_full_list", full_list, "i0\n",
     [] { return expect::prompt + expect::list_full + end_after_blank; }, nullptr, 1},
    {"insert_with_capacity_0",
     no_capacity, "i\n",
     [] { return expect::prompt + expect::list_full + end_after_blank; }, nullptr, 1},
    // --- delete ---------------------------------------------------------
    {"delete_first_moves_the_rest_down", as_is, "d0\nYe\nY",
     [] {
       return expect::prompt + expect::delete_heading + slot_line(0, "FIRST CONFERENCE", "LONGNAME.TXT") +
              expect::delete_trailer + "y\n" + "\n" + saved;
     },
     [](ExpectedImage& e) { e.copy_slot(1, 0).copy_slot(2, 1).count(2); }, 0},
    {"delete_last_moves_nothing", as_is, "d2\nye\nY",
     [] {
       return expect::prompt + expect::delete_heading + slot_line(2, "THIRD CONFERENCE", "THIRD.LOG") +
              expect::delete_trailer + "y\n" + "\n" + saved;
     },
     [](ExpectedImage& e) { e.count(2); }, 0},
    {"delete_last_of_a_full_list", full_list,
     "d2\nYe\nY",
     [] {
       return expect::prompt + expect::delete_heading + slot_line(2, "THIRD CONFERENCE", "THIRD.LOG") +
              expect::delete_trailer + "y\n" + "\n" + saved;
     },
     [](ExpectedImage& e) { e.count(2); }, 0},
    {"delete_answered_no", as_is, "d1\nn",
     [] {
       return expect::prompt + expect::delete_heading + slot_line(1, "SECOND CONFERENCE", "SECOND.DAT") +
              expect::delete_trailer + "n\n" + expect::cancelled + end_after_blank;
     },
     nullptr, 1},
    {"delete_at_the_count_is_refused", as_is, "d3\n",
     refused, nullptr, 1},
    {"delete_negative_is_refused", as_is, "d-1\n",
     refused, nullptr, 1},
    {"delete_number_wraps_at_16_bits", as_is, "d65537\nYe\nY",
     [] {
       return expect::prompt + expect::delete_heading + slot_line(1, "SECOND CONFERENCE", "SECOND.DAT") +
              expect::delete_trailer + "y\n" + "\n" + saved;
     },
     [](ExpectedImage& e) { e.copy_slot(2, 1).count(2); }, 0},
    {"delete_on_an_empty_list_is_refused",
     empty_list, "d\n",
     refused, nullptr, 1},
    // --- overwrite ------------------------------------------------------
    {"overwrite_keeps_the_bytes_behind_each_nul", as_is, "o0\nNEW\nX.TXT\nYe\nY",
     [] { return expect::prompt + conference_dialogue("NEW", "X.TXT", true) + "\n" + saved; },
     [](ExpectedImage& e) { e.conference(0, "NEW").file(0, "X.TXT"); }, 0},
    {"overwrite_at_the_count_is_refused", as_is, "o3\n",
     refused, nullptr, 1},
    {"overwrite_negative_is_refused", as_is, "o-3\n",
     refused, nullptr, 1},
    {"overwrite_ended_by_the_input", as_is, "o1\n",
     [] { return expect::prompt + expect::conference_prompt + expect::cancelled + end_after_blank; }, nullptr, 1},
    {"overwrite_on_an_empty_list_is_refused",
     empty_list, "o\n",
     refused, nullptr, 1},
    // --- nickname -------------------------------------------------------
    {"nickname_of_8_bytes", as_is, "n\nABCDEFGH\nYe\nY",
     [] { return expect::prompt + expect::nickname_question + expect::nickname_confirm("ABCDEFGH") + "y\n\n" + saved; },
     [](ExpectedImage& e) { e.nickname("ABCDEFGH"); }, 0},
    {"nickname_of_four_double_byte_characters", as_is, "n\n" + sj("山田太郎") + "\nYe\nY",
     [] { return expect::prompt + expect::nickname_question + expect::nickname_confirm(sj("山田太郎")) + "y\n\n" + saved; },
     [](ExpectedImage& e) { e.nickname(sj("山田太郎")); }, 0},
    {"nickname_of_9_bytes_asks_again", as_is, "n\nABCDEFGHI\nABC\nYe\nY",
     [] {
       return expect::prompt + expect::nickname_question + expect::nickname_too_long +
              expect::nickname_confirm("ABC") + "y\n\n" + saved;
     },
     [](ExpectedImage& e) { e.nickname("ABC"); }, 0},
    {"nickname_empty_line_cancels", as_is, "n\n\n",
     [] { return expect::prompt + expect::nickname_question + expect::cancelled + end_after_blank; }, nullptr, 1},
    {"nickname_empty_after_too_long_cancels", as_is, "n\nABCDEFGHI\n\n",
     [] {
       return expect::prompt + expect::nickname_question + expect::nickname_too_long + expect::cancelled +
              end_after_blank;
     },
     nullptr, 1},
    {"nickname_answered_no", as_is, "n\nABC\nN",
     [] {
       return expect::prompt + expect::nickname_question + expect::nickname_confirm("ABC") + "n\n" +
              expect::cancelled + end_after_blank;
     },
     nullptr, 1},
    // --- the start-up nickname question ----------------------------------
    {"default_nickname_is_asked_for_at_start",
     default_nickname, "ABC\nYe\nY",
     [] { return expect::nickname_question + expect::nickname_confirm("ABC") + "y\n" + saved; },
     [](ExpectedImage& e) { e.nickname("ABC"); }, 0},
    {"start_question_cancelled_prints_nothing_more",
     default_nickname, "\n",
     [] { return expect::nickname_question + ends_at_prompt(); }, nullptr, 1},
    {"start_question_at_the_end_of_input",
     default_nickname, "",
     [] { return expect::nickname_question + ends_at_prompt(); }, nullptr, 1},
    {"nickname_that_only_begins_with_the_default",
     nickname_mixen2, "",
     [] { return ends_at_prompt(); }, nullptr, 1},
};

class Editing : public testing::TestWithParam<EditCase> {};

TEST_P(Editing, ChangesOnlyWhatTheCommandSays) {
  const EditCase& c = GetParam();
  TargetSpec spec = long_names_spec();
  c.spec_change(spec);
  BuiltTarget original = build_target(spec);
  Sandbox sandbox;
  sandbox.write_target(original.bytes);
  RunResult result = sandbox.run(c.input);
  EXPECT_EQ(after_banner(result), c.err_after_banner());
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, c.status);
  ExpectedImage expected(original);
  if (c.change) c.change(expected);
  EXPECT_EQ(sandbox.target(), expected.bytes());
}

INSTANTIATE_TEST_SUITE_P(Commands, Editing, testing::ValuesIn(edit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- listing ---------------------------------------------------------------

struct ListCase {
  const char* name;
  std::string input;
  std::function<std::string()> err_after_banner;
  std::function<std::string()> out;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

std::string listed(int first) {
  const char* names[][2] = {{"AAA", "A.TXT"}, {"BBB", "B.TXT"}, {"CCC", "C.TXT"}};
  std::string out;
  for (int n = first; n < 3; ++n) out += slot_line(n, names[n][0], names[n][1]);
  return out;
}

std::string counts() { return expect::capacity_line(10) + expect::count_line(3) + "\n"; }

const ListCase list_cases[] = {
    {"l", "l\n", [] { return expect::prompt + counts() + end_after_blank; }, [] { return listed(0); }},
    {"upper_case_L", "L\n", [] { return expect::prompt + counts() + end_after_blank; }, [] { return listed(0); }},
    {"l0", "l0\n", [] { return expect::prompt + counts() + end_after_blank; }, [] { return listed(0); }},
    {"list_word_reads_no_number", "list\n", [] { return expect::prompt + counts() + end_after_blank; },
     [] { return listed(0); }},
    {"l2_shows_only_slot_2", "l2\n", [] { return expect::prompt + counts() + end_after_blank; },
     [] { return listed(2); }},
    {"blanks_and_plus_before_the_number", "l \t+1x\n", [] { return expect::prompt + counts() + end_after_blank; },
     [] { return listed(1); }},
    {"l3_is_refused", "l3\n", refused, [] { return std::string(); }},
    {"l_minus_1_is_refused", "l-1\n", refused, [] { return std::string(); }},
    {"l65537_wraps_to_1", "l65537\n", [] { return expect::prompt + counts() + end_after_blank; },
     [] { return listed(1); }},
    {"l65535_wraps_to_minus_1", "l65535\n", refused, [] { return std::string(); }},
};

class Listing : public testing::TestWithParam<ListCase> {};

TEST_P(Listing, ShowsTheSlotLinesOnStandardOutput) {
  const ListCase& c = GetParam();
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  RunResult result = sandbox.run(c.input);
  EXPECT_EQ(after_banner(result), c.err_after_banner());
  EXPECT_EQ(result.out, c.out());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox.target(), target);
}

INSTANTIATE_TEST_SUITE_P(Lines, Listing, testing::ValuesIn(list_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Listing, EmptyListShowsCountsOnlyAndRefusesL1) {
  TargetSpec spec = small_spec();
  spec.definitions.clear();
  Sandbox sandbox;
  sandbox.write_target(spec);
  RunResult result = sandbox.run("l\nl1\n");
  EXPECT_EQ(after_banner(result), expect::prompt + expect::capacity_line(10) + expect::count_line(0) + "\n\n" +
                                      refused());
  EXPECT_EQ(result.out, "");
}

TEST(Listing, PadsByBytesAndNeverReadsPastAField) {
  TargetSpec spec = small_spec();
  spec.definitions = {{kanji_15, kanji_6}, {sj("ゲーム"), "G.TXT"}, {"X", "Y"}};
  BuiltTarget target = build_target(spec);
  // Slot 2 damaged: neither field has a NUL.
  std::fill_n(target.bytes.begin() + static_cast<std::ptrdiff_t>(slot_offset(target, 2)), 31, 'Z');
  std::fill_n(target.bytes.begin() + static_cast<std::ptrdiff_t>(slot_offset(target, 2)) + 31, 13, 'W');
  Sandbox sandbox;
  sandbox.write_target(target.bytes);
  RunResult result = sandbox.run("l\nd2\n");
  std::string damaged = "  2:\t" + std::string(31, 'Z') + " :" + std::string(13, 'W') + "\n";
  EXPECT_EQ(result.out, "  0:\t" + kanji_15 + " :" + kanji_6 + "\n" +
                            "  1:\t" + sj("ゲーム") + std::string(24, ' ') + " :G.TXT       \n" + damaged);
  EXPECT_EQ(after_banner(result), expect::prompt + counts() + "\n" + expect::prompt + expect::delete_heading +
                                      damaged + expect::delete_trailer + "n\n" + expect::cancelled +
                                      end_after_blank);
}

// --- a whole session ---------------------------------------------------------

TEST(Session, SavedFileDiffersOnlyInCountSlotsAndNickname) {
  TargetSpec spec = long_names_spec();
  spec.nickname = "MIXen";
  BuiltTarget original = build_target(spec);
  Sandbox sandbox;
  sandbox.write_target(original.bytes);
  RunResult first = sandbox.run("OSK\nYi1\nNEW\nN.TXT\nYd0\nYo2\nLAST\nL.TXT\nYn\nTAMI\nYe\nY");
  ASSERT_EQ(first.status, 0) << first.err;

  ExpectedImage expected(original);
  expected.nickname("OSK");
  expected.copy_slot(2, 3).copy_slot(1, 2).conference(1, "NEW").file(1, "N.TXT").count(4);  // i1
  expected.copy_slot(1, 0).copy_slot(2, 1).copy_slot(3, 2).count(3);                         // d0
  expected.conference(2, "LAST").file(2, "L.TXT");                                             // o2
  expected.nickname("TAMI");
  EXPECT_EQ(sandbox.target(), expected.bytes());

  // The stored nickname is no longer the default: no question this time.
  RunResult second = sandbox.run("");
  EXPECT_EQ(after_banner(second), ends_at_prompt());
}

}  // namespace
