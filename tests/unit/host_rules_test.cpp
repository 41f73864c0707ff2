// The rules written once above the hosts: which entries stand for kx.exe by
// case, which editor --edit runs, where a kept text goes, and which
// variable gives the locale.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "console/locale_rules.h"
#include "target/case_candidates.h"

namespace {

TEST(CaseCandidates, RegularFilesThatDifferOnlyInAsciiCaseEachFileOnce) {
  std::vector<FolderEntry> entries = {
      {"kx.exe.bak", true, 1, 1}, {"KX.EXE", true, 1, 2},  {"Kx.Exe", true, 1, 2},  // a second name of KX.EXE
      {"kX.eXe", false, 1, 3},    {"Kx.exe", true, 2, 2},  {"ＫＸ.EXE", true, 1, 4},  // another volume's file 2
  };
  EXPECT_EQ(case_candidates(entries, "kx.exe"), (std::vector<std::string>{"KX.EXE", "Kx.exe"}));
  EXPECT_TRUE(case_candidates({}, "kx.exe").empty());
}

TEST(LocaleRules, FirstSetVariableOfLcAllTheCategoryAndLang) {
  struct Case {
    std::map<std::string, std::string> set;
    std::string_view expected;
  };
  for (const Case& c : std::vector<Case>{
           {{{"LANG", "ja_JP.UTF-8"}}, "ja_JP.UTF-8"},
           {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "C"}}, "C"},
           {{{"LC_ALL", "de_DE"}, {"LC_MESSAGES", "ja_JP"}}, "de_DE"},
           {{{"LC_ALL", ""}, {"LC_MESSAGES", "ja_JP"}}, "ja_JP"},  // set but empty counts as not set
           {{}, ""}}) {
    VariableLookup lookup = [&](const char* name) -> const char* {
      auto found = c.set.find(name);
      return found == c.set.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(locale_of(lookup, "LC_MESSAGES"), c.expected);
  }
  EXPECT_TRUE(japanese_locale("ja_JP.SJIS"));
  EXPECT_FALSE(japanese_locale("C.UTF-8"));
}

// The terminal's set comes from the locale's name first: the host is asked
// only for a name without a codeset, and a name it cannot load is EUC-JP
// where glibc's alias table makes it so, else UTF-8.
TEST(LocaleRules, TerminalCharsetFromTheNameFirst) {
  struct Case {
    std::string_view locale;
    std::optional<std::string> host;  // what the host makes of the name; none: it cannot load it
    std::string charset;
    bool asks;                        // the host is asked
  };
  const std::optional<std::string> cannot_load;
  for (const Case& c : std::vector<Case>{
           {"ja_JP.eucJP", cannot_load, "eucJP", false},  // not generated, or musl, which takes any name
           {"ja_JP.eucJP", std::string("UTF-8"), "eucJP", false},
           {"ja_JP.EUC-JP@mod", cannot_load, "EUC-JP", false},
           {"ja_JP.SJIS", cannot_load, "CP932", false},
           {"ja_JP.utf8", cannot_load, "UTF-8", false},
           {"UTF-8", cannot_load, "UTF-8", false},  // a bare codeset, as macOS sends over ssh
           {"utf8", cannot_load, "UTF-8", false},
           {"eucJP", cannot_load, "eucJP", false},
           {"SJIS", cannot_load, "CP932", false},
           {"C.ASCII", cannot_load, "UTF-8", false},
           {"ja_JP", std::string("EUC-JP"), "EUC-JP", true},
           {"ja_JP", std::string("UTF-8"), "UTF-8", true},  // a host whose ja_JP is UTF-8
           {"ja_JP", cannot_load, "EUC-JP", true},
           {"japanese", cannot_load, "EUC-JP", true},
           {"en_US", cannot_load, "UTF-8", true},
           {"en_US", std::string("ISO-8859-1"), "ISO-8859-1", true},
           {"C", std::string("ANSI_X3.4-1968"), "UTF-8", true},
           {"", std::string("ANSI_X3.4-1968"), "UTF-8", true}}) {
    bool asked = false;
    std::string charset = terminal_charset_of(c.locale, [&]() {
      asked = true;
      return c.host;
    });
    EXPECT_EQ(charset, c.charset) << c.locale;
    EXPECT_EQ(asked, c.asks) << c.locale;
  }
}

// Each libc names the C locale's codeset its own way; only those names, and
// none, make the terminal count as UTF-8.
TEST(LocaleRules, CLocaleCodesetCountsAsUtf8WhateverTheLibcCallsIt) {
  struct Case {
    std::string_view codeset;
    bool c_locale;
  };
  for (const Case& c : std::vector<Case>{{"ANSI_X3.4-1968", true},  // glibc
                                         {"ASCII", true},           // musl
                                         {"US-ASCII", true},        // macOS, the BSDs
                                         {"", true},                // a libc that names none
                                         {"UTF-8", false},          // the terminal's own, taken as it is
                                         {"EUC-JP", false},
                                         {"ISO-8859-1", false},
                                         {"ascii", false},          // no libc spells it so
                                         {"ANSI_X3.4-1968x", false}}) {
    EXPECT_EQ(is_c_locale_codeset(c.codeset), c.c_locale) << c.codeset;
  }
}

}  // namespace
