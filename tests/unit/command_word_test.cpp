// A path in a command the user copies stays one word of the user's shell.
#include "console/command_word.h"

#include <gtest/gtest.h>

namespace {

struct Word {
  const char* path;
  // Chooses the quoting rules: single quotes when false, double quotes when true.
  bool windows_shell;
  const char* word;
};

// Inside single quotes a POSIX shell leaves $, backticks and semicolons alone, but a single quote
// ends them. So o'neil closes the quotes, adds an escaped quote and opens them again. An empty
// path still needs its quotes to count as a word. The name outside ASCII is quoted for the POSIX
// shell but stays bare for the Windows one.
const Word words[] = {
    {"/home/taro/tamiro-kept-1a2B3c.txt", false, "/home/taro/tamiro-kept-1a2B3c.txt"},
    {"/home/taro yamada/tamiro-kept-1.txt", false, "'/home/taro yamada/tamiro-kept-1.txt'"},
    {"/home/o'neil/kept.txt", false, "'/home/o'\\''neil/kept.txt'"},
    {"/tmp/$HOME/`id`;rm *", false, "'/tmp/$HOME/`id`;rm *'"},
    {"/home/\xE5\xA4\xAA\xE9\x83\x8E/kept.txt", false, "'/home/\xE5\xA4\xAA\xE9\x83\x8E/kept.txt'"},
    {"~/kept.txt", false, "'~/kept.txt'"},
    {"", false, "''"},
    {"C:\\Users\\taro\\tamiro-kept-12-0.txt", true, "C:\\Users\\taro\\tamiro-kept-12-0.txt"},
    {"C:\\Users\\Taro Yamada\\tamiro-kept-12-0.txt", true, "\"C:\\Users\\Taro Yamada\\tamiro-kept-12-0.txt\""},
    {"C:\\Users\\a&b\\k.txt", true, "\"C:\\Users\\a&b\\k.txt\""},
    {"C:\\Users\\a(1)\\k.txt", true, "\"C:\\Users\\a(1)\\k.txt\""},
    {"C:\\Users\\$x\\k.txt", true, "\"C:\\Users\\$x\\k.txt\""},
    {"C:\\Users\\\xE5\xA4\xAA\xE9\x83\x8E\\k.txt", true, "C:\\Users\\\xE5\xA4\xAA\xE9\x83\x8E\\k.txt"},
};

TEST(CommandWord, QuotesWhatTheShellWouldTakeApart) {
  for (const Word& word : words) {
    EXPECT_EQ(command_word(word.path, word.windows_shell), word.word) << word.path;
  }
}

}  // namespace
