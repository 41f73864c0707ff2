// The names of tamiro's temporary files and folders, and the loop that
// tries them against a folder where some are taken.
#include "target/temporary_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "target/replacement.h"

namespace {

TEST(TemporaryNames, EachKindHasItsPattern) {
  struct Case {
    std::wstring name;
    std::wstring expected;
  };
  for (const Case& c : std::vector<Case>{
           {sibling_name<wchar_t>(L"kx.exe", 4194304, 0), L".kx.exe.tamiro-4194304-0"},
           {sibling_name<wchar_t>(L"kx.exe", 7, 99), L".kx.exe.tamiro-7-99"},
           {numbered_name<wchar_t>(L"C:\\Temp\\tamiro-", 12, 3, {}), L"C:\\Temp\\tamiro-12-3"},
           {numbered_name<wchar_t>(L"C:\\Temp\\tamiro-kept-", 12, 0, L".txt"), L"C:\\Temp\\tamiro-kept-12-0.txt"}}) {
    EXPECT_EQ(c.name, c.expected);
  }
  EXPECT_EQ(sibling_name<char>("kx.exe", 55, 3), ".kx.exe.tamiro-55-3");
  // The widest numbers, each to its last digit.
  EXPECT_EQ(numbered_name<char>("t-", 4294967295UL, 2147483647, ".txt"), "t-4294967295-2147483647.txt");
  if constexpr (sizeof(unsigned long) == 8) {
    EXPECT_EQ(numbered_name<char>("", 18446744073709551615UL, 100, {}), "18446744073709551615-100");
  }
}

// A folder where some names are taken, and one answer for a name that is
// free; each name tried is counted.
struct Folder {
  std::set<std::string> taken;
  NameTry when_free = NameTry::done;
  std::vector<std::string> tried;

  NameTry operator()(const std::string& name) {
    tried.push_back(name);
    return taken.contains(name) ? NameTry::taken : when_free;
  }
};

TEST(TemporaryNames, TakenNamesAreSkippedAndAnyOtherFaultStops) {
  struct Case {
    std::set<std::string> taken;
    NameTry when_free;
    std::string made;
    std::size_t tries;
  };
  std::set<std::string> all_taken;
  for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
    all_taken.insert(numbered_name<char>("t-", 9, attempt, ".txt"));
  }
  for (const Case& c : std::vector<Case>{
           {{}, NameTry::done, "t-9-0.txt", 1},
           {{"t-9-0.txt", "t-9-1.txt"}, NameTry::done, "t-9-2.txt", 3},
           {{"t-9-1.txt"}, NameTry::done, "t-9-0.txt", 1},
           {{"t-9-0.txt"}, NameTry::failed, "", 2},
           {{}, NameTry::too_long, "", 1},
           {all_taken, NameTry::done, "", static_cast<std::size_t>(most_name_attempts)}}) {
    Folder folder{c.taken, c.when_free, {}};
    std::string made = try_numbered_names<char>("t-", ".txt", 9, [&](const std::string& name) { return folder(name); });
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(folder.tried.size(), c.tries) << c.made;
  }
}

// Six letters or digits from the random number, the same number the same
// name; a taken one gets the next number's.
TEST(TemporaryNames, LetteredNamesTakeSixLettersFromEachNumber) {
  EXPECT_EQ(lettered_name<char>("tamiro-", 0, {}), "tamiro-aaaaaa");
  EXPECT_EQ(lettered_name<char>("tamiro-kept-", 1 + 62 * 61, ".txt"), "tamiro-kept-b9aaaa.txt");
  EXPECT_EQ(lettered_name<wchar_t>(L"t-", 61, L""), L"t-9aaaaa");
  unsigned long long next = 0;
  auto counting = [&] { return next++; };
  Folder folder{{"t-aaaaaa", "t-baaaaa"}, NameTry::done, {}};
  EXPECT_EQ(try_lettered_names<char>("t-", {}, counting, [&](const std::string& name) { return folder(name); }),
            "t-caaaaa");
  EXPECT_EQ(folder.tried.size(), 3u);
  Folder failing{{"t-daaaaa"}, NameTry::failed, {}};
  EXPECT_EQ(try_lettered_names<char>("t-", {}, counting, [&](const std::string& name) { return failing(name); }), "");
  EXPECT_EQ(failing.tried.size(), 2u) << "a fault other than a taken name stops";
  Folder full{{}, NameTry::taken, {}};
  EXPECT_EQ(try_lettered_names<char>("t-", {}, counting, [&](const std::string& name) { return full(name); }), "");
  EXPECT_EQ(full.tried.size(), static_cast<std::size_t>(most_name_attempts));
}

}  // namespace
