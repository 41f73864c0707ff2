// The texts leave the program as Shift_JIS bytes. These are checked against
// bytes written down by hand, independently of any converter.
#include "console/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/help.h"
#include "console/own_text.h"
#include "console/startup.h"
#include "shift_jis/columns.h"
#include "support/expected.h"
#include "support/memory_console.h"

namespace {

TEST(Messages, AreShiftJisBytes) {
  // ＫＸ = 82 6A 82 77, ． = 81 44, ？ = 81 48, 　 = 81 40.
  EXPECT_EQ(std::string(text::save_open_failed),
            "\x82\x6a\x82\x77\x82\xcc\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc9\x8e\xb8\x94\x73"
            "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n");
  EXPECT_EQ(std::string(text::confirm), "\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81\x48 (Y/N):");
  EXPECT_EQ(std::string(text::banner[0]).substr(0, 4), "\x82\x73\x82\x60");  // ＴＡ
  EXPECT_EQ(text::definition_conference("A").substr(6, 4), "\x81\x40\x81\x40");
}

TEST(Messages, ATrailByteOfBackslashSurvives) {
  // 能 is 94 5C: its second byte is a backslash, which a careless encoding
  // step would take for an escape.
  std::string capacity = text::capacity_line(40);
  EXPECT_NE(capacity.find("\x89\xc2\x94\x5c"), std::string::npos);  // 可能
}

// Both lists are printed up to their first empty line: what leaves is the
// whole of each, and nothing after it.
TEST(Messages, HelpAndBannerArePrintedWhole) {
  MemoryConsole help_console("");
  print_help(help_console.dialogue);
  help_console.console.flush();
  EXPECT_EQ(help_console.err_sink.text, expect::help);
  MemoryConsole banner_console("");
  print_banner(banner_console.dialogue);
  banner_console.console.flush();
  EXPECT_EQ(banner_console.err_sink.text, expect::banner);
}

}  // namespace

namespace {

// Columns at a terminal, of the widest line of a Shift_JIS text (an English
// one is ASCII): tabs to the next multiple of 8.
std::size_t widest_line(std::string_view text) {
  std::size_t widest = 0;
  while (!text.empty()) {
    std::size_t end = std::min(text.find('\n'), text.size());
    widest = std::max(widest, columns_of(text.substr(0, end), true));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return widest;
}

// Every text of tamiro's own has both languages, and each of its lines fits
// 79 columns before a name or a path goes in at its mark.
TEST(Messages, EveryOwnTextHasBothLanguagesWithin79Columns) {
  std::vector<OwnText> texts = text::every_own_text();
  EXPECT_GT(texts.size(), 100u);
  for (const OwnText& own : texts) {
    EXPECT_FALSE(own.english.empty()) << own.japanese;
    EXPECT_FALSE(own.japanese.empty()) << own.english;
    EXPECT_NE(own.english, own.japanese);
    for (const std::string& said : {own.english, own.japanese}) {
      std::string without_mark = said;
      std::erase(without_mark, user_text_mark);
      EXPECT_LE(widest_line(without_mark), 79u) << said;
    }
  }
}

TEST(Messages, ReasonsAreNamedInBothLanguages) {
  OwnText denied = text::target_unopened(FileFault::denied);
  EXPECT_EQ(denied.english, "tamiro: cannot open \x01: permission denied\n");
  EXPECT_EQ(denied.japanese, expect::sj("ＫＸ．ＥＸＥのオープンに失敗しました。\n\t\tファイル：\x01\n"
                                        "\t\t理由：アクセス権限がありません。\n"));
  EXPECT_EQ(text::save_failed(FileFault::failed).english, "tamiro: cannot save \x01\n");
}

TEST(Messages, TheCapacityGoesIntoItsProblem) {
  OwnText too_many = text::list_problem(11, 40, "UTF-8");
  EXPECT_EQ(too_many.english, "more definitions than the block holds (40)");
  EXPECT_EQ(too_many.japanese, expect::sj("定義の数が上限（40 個）を超えています。"));
}

TEST(Messages, ALeftoverOfOneByteIsOneByte) {
  EXPECT_NE(text::leftover_found({".kx.exe.tamiro-1-0", {"rm -- '.kx.exe.tamiro-1-0'"}, 1, 0}).english.find("(1 byte, "),
            std::string::npos);
  EXPECT_NE(text::leftover_found({".kx.exe.tamiro-1-0", {"rm -- '.kx.exe.tamiro-1-0'"}, 2, 0}).english.find("(2 bytes, "),
            std::string::npos);
}

}  // namespace
