// One table from a file's fault to its words: every FileFault has a row with
// each voice's words, and each voice says the bytes written down here: the
// dialogue's reason line after a failed load or save, and the own texts'
// clause in each language. A change to any of them is a change to a text the
// user sees.
#include "console/fault_words.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/messages.h"
#include "support/expected.h"

namespace {

using expect::sj;

struct Case {
  const char* name;
  FileFault fault;
  const char* dialogue;  // UTF-8; empty where the dialogue names no reason
  const char* japanese;  // UTF-8; empty where the own texts name none
  const char* english;
};

const Case cases[] = {
    {"none", FileFault::none, "", "", ""},
    {"not_found", FileFault::not_found, "見つかりません", "見つかりません", "not found"},
    {"not_a_file", FileFault::not_a_file, "通常のファイルではありません", "通常のファイルではありません", "not a regular file"},
    {"taken", FileFault::taken, "", "", ""},
    {"locked", FileFault::locked, "ほかのプログラムがファイルをロックしています", "ロックされています", "locked by another program"},
    {"read_only", FileFault::read_only, "ファイルが読み取り専用です", "読み取り専用です", "read-only"},
    {"denied", FileFault::denied, "アクセス権限がありません", "アクセス権限がありません", "permission denied"},
    {"in_use", FileFault::in_use, "ほかのプログラムがファイルを使用中です", "ほかのプログラムが使用中です",
     "in use by another program"},
    {"no_space", FileFault::no_space, "ディスクの空き容量が不足しています", "ディスクに空きがありません",
     "no space left on the disk"},
    {"too_large", FileFault::too_large, "ファイルサイズの上限を超えます", "サイズの上限を超えます", "past the file-size limit"},
    {"io_error", FileFault::io_error, "入出力エラーが発生しました", "入出力エラーが発生しました", "an I/O error"},
    {"immutable", FileFault::immutable, "ファイルに変更不可の属性が設定されています", "変更不可の属性があります",
     "the file is immutable"},
    {"folder_gone", FileFault::folder_gone, "ファイルのあったディレクトリが削除されています", "ディレクトリが削除されました",
     "its directory was removed"},
    {"owned_by_another", FileFault::owned_by_another, "ほかのユーザーの setuid/setgid ファイルです",
     "ほかのユーザーの setuid/setgid ファイルです", "another user's set-id file"},
    {"group_not_joined", FileFault::group_not_joined, "ファイルの setgid グループに所属していません", "setgid グループに属しません",
     "not in its set-id group"},
    {"capability_held", FileFault::capability_held, "ケーパビリティは root しか設定し直せません",
     "ケーパビリティは root しか設定し直せません", "its capability needs root"},
    {"path_not_found", FileFault::path_not_found, "パスの途中のフォルダーが見つかりません", "フォルダーが見つかりません",
     "no such folder on the path"},
    {"a_folder", FileFault::a_folder, "ファイルではなくフォルダーです", "フォルダーです", "a folder, not a file"},
    {"mode_not_kept", FileFault::mode_not_kept, "ファイルシステムがパーミッションを保持しません", "パーミッションを保持しません",
     "permissions are not kept"},
    {"a_device", FileFault::a_device, "ファイルではなくデバイスです", "ファイルではなくデバイスです", "a device, not a file"},
    {"percent_in_path", FileFault::percent_in_path, "", "% は cmd.exe が展開します", "a % that cmd.exe expands"},
    {"unsupported", FileFault::unsupported, "", "", ""},
    {"failed", FileFault::failed, "", "", ""},
};
static_assert(std::size(cases) == static_cast<std::size_t>(FileFault::failed) + 1, "a case for each FileFault");

// The dialogue's line of a reason, as both the save and the load write it.
std::string reason_line(const char* words) {
  return *words == '\0' ? std::string() : sj("\t\t理由：") + sj(words) + sj("。\n");
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class FaultWords : public testing::TestWithParam<Case> {};

TEST_P(FaultWords, EachVoiceSaysTheWordsWrittenDown) {
  const Case& c = GetParam();
  EXPECT_EQ(fault_words(c.fault, ReasonVoice::dialogue), sj(c.dialogue));
  EXPECT_EQ(fault_words(c.fault, ReasonVoice::japanese), sj(c.japanese));
  EXPECT_EQ(fault_words(c.fault, ReasonVoice::english), c.english);
  EXPECT_EQ(text::save_reason(c.fault), reason_line(c.dialogue));
  EXPECT_EQ(text::load_reason(c.fault), reason_line(c.dialogue));
}

// Each voice's words reach the texts that say them: the save's and the
// load's in both languages, the own texts' clause in parentheses.
TEST_P(FaultWords, TheTextsSayTheirVoicesWords) {
  const Case& c = GetParam();
  std::string english = *c.english == '\0' ? "\n" : std::string(": ") + c.english + "\n";
  EXPECT_EQ(text::save_failed(c.fault).english, "tamiro: cannot save \x01" + english);
  EXPECT_EQ(text::save_failed(c.fault).japanese,
            sj("ＫＸの書き出しに失敗しました。\n") + expect::file_line("\x01") + reason_line(c.dialogue));
  EXPECT_EQ(text::save_unopened(c.fault).japanese,
            sj("ＫＸのオープンに失敗しました。\n") + expect::file_line("\x01") + reason_line(c.dialogue));
  EXPECT_EQ(text::target_unopened(c.fault).english, "tamiro: cannot open \x01" + english);
  EXPECT_EQ(text::target_unopened(c.fault).japanese,
            expect::load_open + expect::file_line("\x01") + reason_line(c.dialogue));
  EXPECT_EQ(text::unreadable_file(c.fault).japanese,
            *c.japanese == '\0' ? sj("tamiro: \x01 を読み込めません。\n")
                                : sj("tamiro: \x01 を読み込めません（") + sj(c.japanese) + sj("）。\n"));
}

// Where the dialogue names a reason, the own texts name it too, and the two
// languages name one where the other does.
TEST_P(FaultWords, TheOwnVoicesNameAReasonWhereAnyVoiceDoes) {
  const Case& c = GetParam();
  bool japanese = !fault_words(c.fault, ReasonVoice::japanese).empty();
  EXPECT_EQ(japanese, !fault_words(c.fault, ReasonVoice::english).empty());
  if (!fault_words(c.fault, ReasonVoice::dialogue).empty()) {
    EXPECT_TRUE(japanese);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFault, FaultWords, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
