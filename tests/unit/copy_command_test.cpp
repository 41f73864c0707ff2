// The commands to copy, as the shells will read them. The POSIX lines run in
// real shells in the program tests; the PowerShell lines are checked here
// only, by their quoting, as no PowerShell runs on these hosts.
#include "copy_command/copy_command.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
  const char* name;
  std::string_view path;
  const char* line;
};

TEST(CopyCommand, PosixRemovalQuotesWhatShowsAndMakesTheRestWithPrintf) {
  for (const Case& c : std::vector<Case>{
           {"plain", "d/.kx.exe.tamiro-1-0", "rm -- 'd/.kx.exe.tamiro-1-0'"},
           {"quote", "o'neil/x", "rm -- 'o'\\''neil/x'"},
           {"shell words", "$HOME `id` \"!\" \\ %", "rm -- '$HOME `id` \"!\" \\ %'"},
           {"newline", "new\nline", "f=$(printf 'new\\012linex'); rm -- \"${f%x}\""},
           {"newline at the end", "end\n", "f=$(printf 'end\\012x'); rm -- \"${f%x}\""},
           {"tab and ESC", "a\tb\x1b", "f=$(printf 'a\\011b\\033x'); rm -- \"${f%x}\""},
           {"Shift_JIS", "\x93\xFA\x96{/k", "f=$(printf '\\223\\372\\226{/kx'); rm -- \"${f%x}\""},
           {"printf's own bytes", "%s\\'\x01", "f=$(printf '%%s\\\\'\\''\\001x'); rm -- \"${f%x}\""},
           {"UTF-8 in the dialogue", "\xE6\x97\xA5", "f=$(printf '\\346\\227\\245x'); rm -- \"${f%x}\""},
       }) {
    EXPECT_EQ(posix_removal(c.path, ShownBytes::ascii), std::vector<std::string>{c.line}) << c.name;
  }
}

TEST(CopyCommand, PosixLoadShowsUtf8WhereItShowsAndGuardsALeadingDash) {
  for (const Case& c : std::vector<Case>{
           {"no target", "", "tamiro --load '/t/k.txt'"},
           {"plain target", "kx.exe", "tamiro --load '/t/k.txt' 'kx.exe'"},
           {"leading dash", "-kx.exe", "tamiro --load '/t/k.txt' -- '-kx.exe'"},
           {"UTF-8", "\xE6\x97\xA5/kx.exe", "tamiro --load '/t/k.txt' '\xE6\x97\xA5/kx.exe'"},
           {"Latin-1 byte", "\xE9", "f=$(printf '\\351x'); tamiro --load '/t/k.txt' \"${f%x}\""},
           {"C1 control", "\xC2\x85", "f=$(printf '\\302\\205x'); tamiro --load '/t/k.txt' \"${f%x}\""},
           {"leading dash, made", "-\n", "f=$(printf '\\055\\012x'); tamiro --load '/t/k.txt' -- \"${f%x}\""},
       }) {
    EXPECT_EQ(posix_load("/t/k.txt", c.path, ShownBytes::utf8), std::vector<std::string>{c.line}) << c.name;
  }
  std::vector<std::string> two = {"f=$(printf 'a\\012x'); g=$(printf 'b\\012x'); tamiro --load \"${f%x}\" \"${g%x}\""};
  EXPECT_EQ(posix_load("a\n", "b\n", ShownBytes::utf8), two);
}

struct WindowsCase {
  const char* name;
  std::string_view path;
  const char* cmd;
  const char* powershell;
};

TEST(CopyCommand, WindowsGivesCmdAndPowerShellEachItsOwnQuoting) {
  for (const WindowsCase& c : std::vector<WindowsCase>{
           {"plain", "C:\\k\\.kx.exe.tamiro-1-0", "del /a:h \"C:\\k\\.kx.exe.tamiro-1-0\"",
            "Remove-Item -Force -LiteralPath 'C:\\k\\.kx.exe.tamiro-1-0'"},
           {"variable", "C:\\%PATH%\\x", "del /a:h \"C:\\%\"\"PATH%\"\"\\x\"",
            "Remove-Item -Force -LiteralPath 'C:\\%PATH%\\x'"},
           {"PowerShell's own", "C:\\$a [b] * ? `c\\x", "del /a:h \"C:\\$a [b] * ? `c\\x\"",
            "Remove-Item -Force -LiteralPath 'C:\\$a [b] * ? `c\\x'"},
           {"quotes", "C:\\o'neil\xE2\x80\x98x\xE2\x80\x9By", "del /a:h \"C:\\o'neil\xE2\x80\x98x\xE2\x80\x9By\"",
            "Remove-Item -Force -LiteralPath 'C:\\o''neil\xE2\x80\x98\xE2\x80\x98x\xE2\x80\x9B\xE2\x80\x9By'"},
           {"not a quote", "C:\\\xE2\x80\x9C", "del /a:h \"C:\\\xE2\x80\x9C\"",
            "Remove-Item -Force -LiteralPath 'C:\\\xE2\x80\x9C'"},
           {"cmd's own", "C:\\a&b|c^(d)!", "del /a:h \"C:\\a&b|c^(d)!\"",
            "Remove-Item -Force -LiteralPath 'C:\\a&b|c^(d)!'"},
       }) {
    std::vector<std::string> lines = {std::string("cmd.exe:    ") + c.cmd, std::string("PowerShell: ") + c.powershell};
    EXPECT_EQ(windows_removal(c.path), lines) << c.name;
  }
  std::vector<std::string> load = {"cmd.exe:    tamiro --load \"C:\\k.txt\" -- \"-kx.exe\"",
                                   "PowerShell: tamiro --load 'C:\\k.txt' '.\\-kx.exe'"};
  EXPECT_EQ(windows_load("C:\\k.txt", "-kx.exe"), load);
}

// A leftover given the target's name back, never over a file: ren and
// Rename-Item, with the hidden bit cleared on a sibling only once it has the
// name in PowerShell, first in cmd.exe; and the removal of a file of any
// attributes (the old file set aside keeps the target's).
TEST(CopyCommand, WindowsRenameKeepsEachShellsQuotingAndClearsHiddenOnlyForTheSibling) {
  std::vector<std::string> hidden = {
      "cmd.exe:    attrib -h \"C:\\%\"\"x\\.kx.exe.tamiro-1-0\" && ren \"C:\\%\"\"x\\.kx.exe.tamiro-1-0\" \"KX.EXE\"",
      "PowerShell: Rename-Item -Force -LiteralPath 'C:\\%x\\.kx.exe.tamiro-1-0' -NewName 'KX.EXE' -PassThru | "
      "ForEach-Object { $_.Attributes = $_.Attributes -band -bnot 2 }"};
  EXPECT_EQ(windows_rename("C:\\%x\\.kx.exe.tamiro-1-0", "KX.EXE", true), hidden);
  std::vector<std::string> plain = {"cmd.exe:    ren \"C:\\o'k\\.kx.exe.tamiro-1-0.old\" \"kx.exe\"",
                                    "PowerShell: Rename-Item -Force -LiteralPath 'C:\\o''k\\.kx.exe.tamiro-1-0.old' "
                                    "-NewName 'kx.exe'"};
  EXPECT_EQ(windows_rename("C:\\o'k\\.kx.exe.tamiro-1-0.old", "kx.exe", false), plain);
  std::vector<std::string> any = {"cmd.exe:    del /a \"rf1A2B.tmp\"", "PowerShell: Remove-Item -Force -LiteralPath 'rf1A2B.tmp'"};
  EXPECT_EQ(windows_removal("rf1A2B.tmp", false), any);
}

}  // namespace
