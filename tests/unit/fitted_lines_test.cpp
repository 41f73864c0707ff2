// Own texts within 79 columns whatever name goes in: the breaks around a long
// name, in both encodings, and a diagnostic's text under its FILE:LINE:.
#include "console/fitted_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "console/messages.h"
#include "console/own_voice.h"
#include "console/shift_jis_transcoders.h"
#include "support/expected.h"
#include "support/memory_console.h"

namespace {

using expect::sj;

// ASCII, so it takes 40 columns and the same bytes in both encodings.
const std::string long_name(40, 'N');

struct FitCase {
  const char* name;
  std::string message;  // the mark where the name goes
  std::string name_in;
  std::string fitted;
};

// Shows a case by its name instead of its texts, which may be Shift_JIS bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

// Takes the mark out and passes its place on as the position for the name. The place is a byte
// offset, so it is looked up in the message as already encoded.
std::string put_in(const FitCase& c, bool shift_jis) {
  std::size_t at = c.message.find('\x01');
  std::string message = c.message;
  message.erase(at, 1);
  return with_name_fitted(message, at, c.name_in, shift_jis);
}

const FitCase fit_cases[] = {
    {"short_name_stays_in_place", "tamiro: cannot read \x01: not found\n", "kx.txt",
     "tamiro: cannot read kx.txt: not found\n"},
    {"long_name_takes_its_colon_along", "tamiro: cannot read \x01: locked by another tamiro\n", long_name,
     "tamiro: cannot read " + long_name + ":\n  locked by another tamiro\n"},
    {"brackets_go_with_the_name", "tamiro: the editor (\x01) failed with status 255; kx.exe is left as it is\n",
     long_name, "tamiro: the editor (" + long_name + ")\n  failed with status 255; kx.exe is left as it is\n"},
    {"name_at_the_end_of_its_line", "tamiro: your text and the editor's own files are kept in \x01\n", long_name,
     "tamiro: your text and the editor's own files are kept in\n  " + long_name + "\n"},
    {"particle_stays_with_the_name", "tamiro: \x01 を読み込めません（通常のファイルではありません）。\n",
     long_name, "tamiro: " + long_name + " を\n  読み込めません（通常のファイルではありません）。\n"},
    {"full_width_brackets_and_particle",
     "tamiro: エディター（\x01）がファイルを閉じるのを待っています。\n", long_name,
     "tamiro: エディター（" + long_name + "）が\n  ファイルを閉じるのを待っています。\n"},
    // A name too long to stand beside the words before it goes on a line of
    // its own.
    {"name_that_cannot_stand_beside_its_head",
     "tamiro: the editor (\x01) failed with status 255; kx.exe is left as it is\n", long_name + long_name,
     "tamiro: the editor\n  (" + long_name + long_name + ")\n  failed with status 255; kx.exe is left as it is\n"},
    // At exactly 79 columns the line stays whole; at 80 it breaks.
    {"exactly_79_columns_stay_one_line", "tamiro: cannot read \x01: not found\n", std::string(48, 'N'),
     "tamiro: cannot read " + std::string(48, 'N') + ": not found\n"},
    {"80_columns_break", "tamiro: cannot read \x01: not found\n", std::string(49, 'N'),
     "tamiro: cannot read " + std::string(49, 'N') + ":\n  not found\n"},
    {"name_that_starts_its_line_stays", "tamiro: to write it into kx.exe, run\n  \x01\n", "tamiro --load " + long_name + long_name,
     "tamiro: to write it into kx.exe, run\n  tamiro --load " + long_name + long_name + "\n"},
    {"only_the_line_of_the_name_breaks", "tamiro: \x01 is saved, but the disk did not confirm it\nor an unmount\n",
     long_name, "tamiro: " + long_name + "\n  is saved, but the disk did not confirm it\nor an unmount\n"},
};

class FittedName : public testing::TestWithParam<FitCase> {};

TEST_P(FittedName, BreaksAroundALongNameOnly) {
  const FitCase& c = GetParam();
  EXPECT_EQ(put_in(c, false), c.fitted);
  // The same case again with its texts converted; the breaks must fall at the same characters
  // although the byte offsets differ.
  FitCase in_shift_jis{c.name, sj(c.message), c.name_in, sj(c.fitted)};
  EXPECT_EQ(put_in(in_shift_jis, true), in_shift_jis.fitted);
}

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, FittedName, testing::ValuesIn(fit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FittedLines, ColumnsCountWideCharactersAndTabs) {
  EXPECT_EQ(columns_of("abc", false), 3u);
  EXPECT_EQ(columns_of("漢字", false), 4u);
  EXPECT_EQ(columns_of(sj("漢字"), true), 4u);
  EXPECT_EQ(columns_of("ｶﾅ", false), 2u);
  // The half-width kana run from ｡ to ﾟ; the full-width letters just before
  // them in Unicode are wide.
  EXPECT_EQ(columns_of("｡ﾟ", false), 2u);
  EXPECT_EQ(columns_of("ｙＹ～", false), 6u);
  EXPECT_EQ(columns_of("\t\tx", false), 17u);
}

TEST(FittedLines, DiagnosticGoesUnderItsPrefixOnlyWhereItMust) {
  EXPECT_EQ(fitted_diagnostic("list.txt:3:", "a field is missing", false), "list.txt:3: a field is missing\n");
  // 11 columns, a space and 67: exactly 79 stay on one line; 80 do not.
  std::string at_79(67, 'm');
  EXPECT_EQ(fitted_diagnostic("list.txt:3:", at_79, false), "list.txt:3: " + at_79 + "\n");
  EXPECT_EQ(fitted_diagnostic("list.txt:3:", at_79 + "m", false), "list.txt:3:\n    " + at_79 + "m\n");
  std::string where = long_name + ":99999:";
  EXPECT_EQ(fitted_diagnostic(where, "the text was converted on the way, and\n  its check line", false),
            where + "\n    the text was converted on the way, and\n      its check line\n");
}

// Checks the text line by line and stops at the first one that is too wide, which it hands back in
// wide_line; when all fit, wide_line is left untouched.
bool lines_fit(const std::string& text, bool shift_jis, std::string& wide_line) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // The last line may lack its line break; it is measured all the same.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // A line that holds nothing but the name is as wide as the name is.
    if (columns_of(line, shift_jis) > own_line_columns && line.find(long_name) == std::string::npos) {
      wide_line = line;
      return false;
    }
    at = end + 1;
  }
  return true;
}

// Every own text, with a 40-character name at its mark and as the FILE of a
// diagnostic at line 99999, in both languages and in UTF-8 and Shift_JIS.
TEST(FittedLines, EveryOwnTextFits79ColumnsWithALongName) {
  std::unique_ptr<Transcoder> to_utf8 = open_shift_jis_to_utf8();
  MemoryConsole memory("");
  for (bool japanese : {false, true}) {
    // The null entry stands for the voice without a transcoder, whose texts are measured as
    // Shift_JIS below.
    for (const Transcoder* encoding : std::initializer_list<const Transcoder*>{to_utf8.get(), nullptr}) {
      OwnVoice voice(memory.console, japanese, encoding);
      bool shift_jis = encoding == nullptr;
      std::vector<OwnText> texts = text::every_own_text();
      for (std::size_t index = 0; index < texts.size(); ++index) {
        std::string wide;
        // EXPECT lets the loop go on after a failure, so one run lists all the texts that are too
        // wide.
        EXPECT_TRUE(lines_fit(voice.said(texts[index], long_name), shift_jis, wide))
            << index << " japanese " << japanese << " shift_jis " << shift_jis << ": " << wide;
      }
      for (std::size_t index = 0; index < text::list_problem_count; ++index) {
        std::string wide;
        // The prefix alone takes 47 columns here, so longer problems must move below it to fit.
        std::string said = voice.diagnostic(long_name + ":99999:", text::list_problem(index, 2000, "Shift_JIS"));
        EXPECT_TRUE(lines_fit(said, shift_jis, wide)) << "problem " << index << " japanese " << japanese << ": "
                                                      << wide;
      }
    }
  }
}

// The widest line of a text, in columns.
std::size_t widest_line(const std::string& text, bool shift_jis) {
  std::size_t widest = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    widest = std::max(widest, columns_of(text.substr(at, end - at), shift_jis));
    at = end + 1;
  }
  return widest;
}

// Own texts still worded too long for one line beside a name of 20 columns:
// each breaks after the name (and its colon or particle) only, and a text
// reworded to fit leaves this list.
const std::set<std::string> texts_that_may_break = {
    // Japanese: "cannot read X" and the setuid/setgid file of another user, or
    // a capability only root can set again, leave no room for the reason.
    "every_own_text.150",
    "every_own_text.160"};

// A name of 20 columns, the common case, as a file name and as a path: every
// own text fits its lines within 79 columns with it, breaking none, in both
// languages and both encodings; the few above may break after the name only.
// A diagnostic keeps such a FILE with its line number.
TEST(FittedLines, ATwentyColumnNameFitsEveryOwnText) {
  std::unique_ptr<Transcoder> to_utf8 = open_shift_jis_to_utf8();
  MemoryConsole memory("");
  std::set<std::string> broken;
  for (const std::string name : {"kx-backup-2026-b.exe", "old/kx-backup-26.exe"}) {
    ASSERT_EQ(name.size(), 20u);
    for (bool japanese : {false, true}) {
      for (const Transcoder* encoding : std::initializer_list<const Transcoder*>{to_utf8.get(), nullptr}) {
        OwnVoice voice(memory.console, japanese, encoding);
        bool shift_jis = encoding == nullptr;
        std::vector<OwnText> texts = text::every_own_text();
        for (std::size_t index = 0; index < texts.size(); ++index) {
          OwnText named = texts[index];
          for (std::string* said : {&named.english, &named.japanese}) {
            std::size_t mark = said->find('\x01');
            if (mark != std::string::npos) said->replace(mark, 1, name);
          }
          std::string unbroken = voice.said(named);
          std::string fitted = voice.said(texts[index], name);
          std::string row = "every_own_text." + std::to_string(index);
          std::string where = row + " " + name + " japanese " + std::to_string(japanese) + " shift_jis " +
                              std::to_string(shift_jis);
          std::size_t at = unbroken.find(name);
          if (texts_that_may_break.contains(row) && at != std::string::npos) {
            EXPECT_EQ(fitted.substr(0, at + name.size()), unbroken.substr(0, at + name.size())) << where;
            std::string wide;
            EXPECT_TRUE(lines_fit(fitted, shift_jis, wide)) << where << ": " << wide;
            if (fitted != unbroken) broken.insert(row);
            continue;
          }
          EXPECT_EQ(fitted, unbroken) << where;
          EXPECT_LE(widest_line(fitted, shift_jis), own_line_columns) << where << ": " << fitted;
        }
        for (std::size_t index = 0; index < text::list_problem_count; ++index) {
          std::string said = voice.diagnostic(name + ":99999:", text::list_problem(index, 2000, "Shift_JIS"));
          EXPECT_TRUE(said.starts_with(name + ":99999:")) << "problem " << index << " japanese " << japanese;
        }
      }
    }
  }
  // A text on the list that fits everywhere now leaves it.
  for (const std::string& row : texts_that_may_break) EXPECT_TRUE(broken.contains(row)) << row << " fits: drop it";
}

}  // namespace
