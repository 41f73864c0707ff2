#include "editing/list_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A list from short names: "a" is the definition A / A.TXT.
DefinitionList list(std::vector<std::string> names, std::string nickname = "NICK") {
  DefinitionList result;
  result.nickname = std::move(nickname);
  for (const std::string& name : names) result.definitions.push_back({name, name + ".TXT"});
  return result;
}

struct ChangeCase {
  const char* what;
  DefinitionList before;
  DefinitionList after;
  int expected;
};

class EntriesChanged : public testing::TestWithParam<ChangeCase> {};

TEST_P(EntriesChanged, CountsWhatTheSaveReports) {
  const ChangeCase& row = GetParam();
  EXPECT_EQ(entries_changed(row.before, row.after), row.expected) << row.what;
}

DefinitionList with_file(DefinitionList base, std::size_t at, std::string file) {
  base.definitions[at].file_name = std::move(file);
  return base;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntriesChanged,
    testing::Values(
        ChangeCase{"same", list({"a", "b", "c"}), list({"a", "b", "c"}), 0},
        ChangeCase{"nickname only", list({"a"}), list({"a"}, "OTHER"), 1},
        ChangeCase{"one moved to the end", list({"a", "b", "c", "d"}), list({"b", "c", "d", "a"}), 4},
        ChangeCase{"two swapped", list({"a", "b", "c", "d"}), list({"a", "c", "b", "d"}), 2},
        ChangeCase{"one duplicated", list({"a", "b", "c"}), list({"a", "b", "b", "c"}), 1},
        ChangeCase{"a duplicate removed", list({"a", "b", "b", "c"}), list({"a", "b", "c"}), 1},
        ChangeCase{"duplicates put in another order", list({"a", "b", "a", "b"}), list({"b", "a", "b", "a"}), 4},
        ChangeCase{"one changed in place", list({"a", "b", "c"}), with_file(list({"a", "b", "c"}), 1, "X.TXT"), 1},
        ChangeCase{"one removed from the middle", list({"a", "b", "c", "d"}), list({"a", "c", "d"}), 1},
        ChangeCase{"all removed", list({"a", "b", "c"}), list({}), 3},
        ChangeCase{"all added", list({}), list({"a", "b"}), 2},
        ChangeCase{"one removed, two added", list({"a", "b", "c"}), list({"a", "c", "x", "y"}), 2},
        ChangeCase{"two removed, one added, nickname", list({"a", "b", "c"}), list({"c", "x"}, "OTHER"), 3},
        ChangeCase{"same file, other name", list({"a"}), DefinitionList{"NICK", {{"b", "A.TXT"}}}, 1},
        ChangeCase{"name and file run together alike", DefinitionList{"NICK", {{"AB", "C"}}},
                   DefinitionList{"NICK", {{"A", "BC"}}}, 1}));

// The count as first written: every old definition looked for from the start
// of the new list, a match taken once.
int rescanned_count(const DefinitionList& before, const DefinitionList& after) {
  int changed = before.nickname != after.nickname ? 1 : 0;
  std::vector<bool> matched(after.definitions.size(), false);
  int removed = 0;
  for (const Definition& definition : before.definitions) {
    std::size_t at = 0;
    while (at < after.definitions.size() && (matched[at] || !(after.definitions[at] == definition))) ++at;
    if (at == after.definitions.size()) {
      ++removed;
    } else {
      matched[at] = true;
    }
  }
  int added = static_cast<int>(std::count(matched.begin(), matched.end(), false));
  int differing = std::max(removed, added);
  if (differing == 0) {
    for (std::size_t at = 0; at < before.definitions.size(); ++at) {
      if (!(before.definitions[at] == after.definitions[at])) ++differing;
    }
  }
  return changed + differing;
}

// Lists drawn from a few names, so that duplicates, moves and removals are
// common, edited at random: the count agrees with the rescan on each pair.
TEST(EntriesChangedAgainstRescan, AgreesOnRandomEdits) {
  std::mt19937 random(43);
  const std::vector<std::string> names{"a", "b", "c", "d", "e"};
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> before;
    for (int n = static_cast<int>(random() % 8); n > 0; --n) before.push_back(names[random() % names.size()]);
    std::vector<std::string> after = before;
    for (int edits = static_cast<int>(random() % 4); edits > 0; --edits) {
      switch (random() % 4) {
        case 0: after.push_back(names[random() % names.size()]); break;
        case 1: if (!after.empty()) after.erase(after.begin() + static_cast<long>(random() % after.size())); break;
        case 2: if (!after.empty()) after[random() % after.size()] = names[random() % names.size()]; break;
        default: std::shuffle(after.begin(), after.end(), random); break;
      }
    }
    DefinitionList old_list = list(before);
    DefinitionList new_list = list(after, random() % 5 == 0 ? "OTHER" : "NICK");
    ASSERT_EQ(entries_changed(old_list, new_list), rescanned_count(old_list, new_list)) << "round " << round;
  }
}

}  // namespace
