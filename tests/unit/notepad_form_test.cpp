// The text Notepad gets comes back as it was when nobody changed it, and a
// changed one keeps every change.
#include "host/notepad_form.h"

#include <gtest/gtest.h>

namespace {

const std::string dump = "# tamiro: encoding UTF-8\nnickname\tTARO\ndefinition\t雑談\tCHAT.TXT\n";

TEST(NotepadForm, IsABomAndCrLfLines) {
  EXPECT_EQ(in_notepad_form("a\nb\n"), "\xEF\xBB\xBF" "a\r\nb\r\n");
}

TEST(NotepadForm, UnchangedTextComesBackAsItWas) {
  EXPECT_EQ(from_notepad_form(in_notepad_form(dump)), dump);
  EXPECT_EQ(from_notepad_form(in_notepad_form("")), "");
}

TEST(NotepadForm, OtherFormsAreTakenAsTheyAre) {
  // UTF-16LE, where U+0D0A would be the bytes 0A 0D and U+0A0D the bytes 0D 0A.
  std::string utf16("\xFF\xFE\x0D\x0A\x0A\x0D", 6);
  EXPECT_EQ(from_notepad_form(utf16), utf16);
  EXPECT_EQ(from_notepad_form("no bom\r\n"), "no bom\r\n");
  EXPECT_EQ(from_notepad_form("\xEF\xBB\xBF" "lone\rCR\r\n"), "lone\rCR\n") << "only CR LF pairs are line ends";
}

}  // namespace
