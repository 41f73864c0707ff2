// Whether the text's path in a private folder fits the host's limit, which
// counts the NUL that ends a path: "/tamiro-XXXXXX/kx.txt" is 21 bytes
// after the folder's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_rules/private_folder_path.h"

namespace {

TEST(PrivateFolderPath, TextPathMustFitTheLimitWithItsEnd) {
  struct Case {
    std::size_t folder_length;
    std::size_t limit;
    bool too_long;
  };
  for (const Case& c : std::vector<Case>{{4096 - 23, 4096, false},
                                         {4096 - 22, 4096, false},  // 4095 bytes and the NUL: the last that fits
                                         {4096 - 21, 4096, true},   // the path alone is the limit
                                         {4096 - 20, 4096, true},
                                         {1, 1024, false},
                                         {1024 - 21, 1024, true},
                                         {100000, 0, false}}) {  // a host that sets no limit
    std::string folder(c.folder_length, 'd');
    folder.front() = '/';
    EXPECT_EQ(text_path_too_long(folder, c.limit), c.too_long) << c.folder_length << " of " << c.limit;
  }
}

}  // namespace
