// The texts leave the program as Shift_JIS bytes. These are checked against
// bytes written down by hand, independently of any converter.
#include "console/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "console/help.h"
#include "console/startup.h"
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

// Every line of the help, in both languages and for both hosts, fits 79
// columns: in Shift_JIS a byte is a column.
TEST(Messages, HelpLinesFit79Columns) {
  for (const char* const* part :
       {text::usage_english_head, text::usage_english_place_posix, text::usage_english_place_windows,
        text::usage_english_commands, text::usage_english_text_posix, text::usage_english_text_windows,
        text::usage_english_status, text::usage_japanese_head, text::usage_japanese_place_posix,
        text::usage_japanese_place_windows, text::usage_japanese_commands, text::usage_japanese_text_posix,
        text::usage_japanese_text_windows, text::usage_japanese_status}) {
    for (const char* const* line = part; **line != '\0'; ++line) {
      std::string text = *line;
      if (text.ends_with('\n')) text.pop_back();
      EXPECT_LE(text.size(), 79u) << text;
    }
  }
  for (const char* line : {text::usage_english_manual, text::usage_english_readme, text::usage_japanese_manual,
                           text::usage_japanese_readme}) {
    EXPECT_LE(std::string(line).size(), 80u) << line;
  }
}

}  // namespace
