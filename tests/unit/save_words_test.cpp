// One table from a save's outcome to its words: every SaveError has the
// dialogue's lines (the file's line where a row has one), the list modes'
// text and status.
#include "console/save_words.h"

#include <gtest/gtest.h>

#include <string>

#include "console/messages.h"
#include "support/expected.h"

namespace {

using expect::sj;

struct Case {
  SaveError error;
  bool wrote;
  int status;
  std::string dialogue;  // Shift_JIS
  std::string english;
};

const std::string changed_hint = sj("\t\tいったん q で中断し、tamiro を起動し直してください。\n");

const Case cases[] = {
    {SaveError::none, true, 0, "", "tamiro: saved; 2 entries changed\n"},
    {SaveError::cannot_open, false, 1, expect::save_open, "tamiro: cannot open \x01 to save it: read-only\n"},
    {SaveError::changed, false, 1,
     sj("起動後にＫＸ．ＥＸＥがほかのプログラムで変更されました。書き込みを中止します。\n") + changed_hint,
     "tamiro: \x01 changed after it was loaded; nothing is written\n"},
    {SaveError::changed_during_save, false, 1,
     sj("保存中にＫＸ．ＥＸＥがほかのプログラムで変更されました。書き込みを中止します。\n") + changed_hint,
     "tamiro: \x01 changed during the save; nothing is written\n"},
    {SaveError::write_failed, false, 1, expect::save_write, "tamiro: cannot save \x01: read-only\n"},
    {SaveError::unconfirmed, true, 3, expect::save_unconfirmed,
     "tamiro: \x01 is saved, but the disk did not confirm it;\na crash, a power cut or an unmount may lose it\n"},
    {SaveError::privileges_lost, true, 3,
     expect::saved_privileges_lost + sj("\t\t戻せなかった権限：setgid ビット\n"),
     "tamiro: \x01 is saved, but these could not be restored:\nthe set-group-ID bit\n"},
    // The other program's file, named on a line of its own under the message.
    {SaveError::others_file_moved, false, 1, text::others_file_moved + text::others_file_line("elsewhere.exe"),
     text::save_moved_others_file().english},
};

class SaveWords : public testing::TestWithParam<Case> {};

TEST_P(SaveWords, EachOutcomeHasItsRowInBothVoices) {
  const Case& c = GetParam();
  SaveFacts facts{FileFault::read_only, LostPrivileges{false, true, false}, 2, false, {"elsewhere.exe"}};
  DialogueSaveWords words = dialogue_save_words(c.error, facts);
  std::string lines = words.lines + (words.file_line_follows ? expect::file_line("kx.exe") : "");
  EXPECT_EQ(lines, c.dialogue);
  EXPECT_EQ(own_save_text(c.error, facts).english, c.english);
  EXPECT_FALSE(own_save_text(c.error, facts).japanese.empty());
  EXPECT_EQ(save_wrote(c.error), c.wrote);
  EXPECT_EQ(save_status(c.error), c.status);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SaveWords, testing::ValuesIn(cases),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.error)); });

}  // namespace
