// One table each from a failed load and from a block that is not understood
// to their words: every error has the dialogue's lines and the list modes'
// text.
#include "console/load_words.h"

#include <gtest/gtest.h>

#include <string>

#include "support/expected.h"

namespace {

using expect::sj;

struct LoadCase {
  LoadError error;
  std::string dialogue;  // Shift_JIS
  std::string english;
};

const LoadCase load_cases[] = {
    {LoadError::cannot_open, sj("ＫＸ．ＥＸＥのオープンに失敗しました。\n"), "tamiro: cannot open \x01: permission denied\n"},
    {LoadError::several_candidates, sj("ＫＸ．ＥＸＥのオープンに失敗しました。\n"),
     "tamiro: cannot open \x01: several names differ only in case:\n"},
    {LoadError::size_abnormal, sj("ＫＸのサイズが異常です。\n"),
     "tamiro: \x01 is over 60000 bytes: not the program tamiro edits\n"},
    {LoadError::out_of_memory, sj("充分なメモリがありません。\n"), "tamiro: not enough memory\n"},
    {LoadError::read_failed, sj("ＫＸの読み込みに失敗しました。\n"), "tamiro: cannot read \x01: permission denied\n"},
};

TEST(LoadWords, EachLoadErrorHasItsRowInBothVoices) {
  for (const LoadCase& c : load_cases) {
    EXPECT_EQ(dialogue_load_message(c.error), c.dialogue) << static_cast<int>(c.error);
    EXPECT_EQ(own_load_text(c.error, FileFault::denied).english, c.english) << static_cast<int>(c.error);
  }
}

struct BlockCase {
  LocateError error;
  bool offsets_first;
  std::string dialogue;
  std::string english;
};

const BlockCase block_cases[] = {
    {LocateError::no_signature, false, sj("Error:ID\tＫＸ．ＥＸＥが異常です。\n"),
     "tamiro: \x01: no configuration block (Error:ID); is it kx.exe?\n"},
    {LocateError::no_end_marker, false, sj("Error:ID2\tＫＸ．ＥＸＥが異常です。\n"),
     "tamiro: \x01 is damaged: its block has no end (Error:ID2)\n"},
    {LocateError::layout_mismatch, true,
     sj("Internal rror\tＫＸの内部が異常です。\n\t\tＥＸＥＰＡＣＫをかけたＫＸは使用できません。\n"),
     "tamiro: \x01 is damaged: its block ends at 0x235, not 0x209\n"
     "tamiro: a kx.exe packed with EXEPACK cannot be used\n"},
    {LocateError::wrong_version, false,
     sj("Error:Ver\tＫＸ．ＥＸＥのバージョンが違います。\n\t\tＫＸ．ＥＸＥ　Ｖｅｒ３．ｘｘ　に使用してください。\n"),
     "tamiro: \x01 is not version 3.xx of kx.exe (Error:Ver)\n"},
    {LocateError::count_abnormal, false, sj("Error:Count\tＫＸ．ＥＸＥの定義数が異常です。\n"),
     "tamiro: \x01 is damaged: bad count of definitions (Error:Count)\n"},
};

TEST(LoadWords, EachLocateErrorHasItsRowInBothVoices) {
  for (const BlockCase& c : block_cases) {
    LocatedBlock located;
    located.error = c.error;
    located.marker_found_at = 0x235;
    located.marker_expected_at = 0x209;
    BlockLines said = dialogue_block_lines(c.error);
    EXPECT_EQ(said.offsets_first, c.offsets_first) << static_cast<int>(c.error);
    EXPECT_EQ(said.lines, c.dialogue) << static_cast<int>(c.error);
    EXPECT_EQ(own_block_text(located).english, c.english) << static_cast<int>(c.error);
  }
}

}  // namespace
