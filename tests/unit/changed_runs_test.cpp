// The runs a rewrite in place writes: only what differs, in order.
#include "target/changed_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ChangedRuns, AreTheDifferingStretches) {
  struct Case {
    std::string wanted;
    std::string present;
    std::vector<ByteRun> runs;
  };
  const Case cases[] = {
      {"", "", {}},
      {"same", "same", {}},
      {"TARO", "JIRO", {{0, 2}}},
      {"abcdef", "aXcdYY", {{1, 1}, {4, 2}}},
      {"abc", "xyz", {{0, 3}}},
      {"abc", "", {{0, 3}}},  // unknown: all of it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(changed_runs(bytes(c.wanted), bytes(c.present)), c.runs) << c.wanted << " over " << c.present;
  }
}

}  // namespace
