// 'e': the image goes back to kx.exe only when confirmed, and a failed save
// keeps both the file and the session.
#include <sys/stat.h>

#include <filesystem>

#include "program/program_test.h"

namespace fs = std::filesystem;

namespace {

const std::string write_back_yes = expect::prompt + expect::write_back + "y\n";

TEST(WriteBack, UnchangedImageIsRewrittenByteForByte) {
  Sandbox sandbox;
  TargetSpec spec = small_spec();
  spec.total_size = 60000;  // two chunks each way
  Bytes target = sandbox.write_target(spec);
  RunResult result = sandbox.run("e\nY");
  EXPECT_EQ(after_banner(result), write_back_yes);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

TEST(WriteBack, EmptyInputAfterEditsWritesNothing) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  RunResult result = sandbox.run("d0\nY");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox.target(), target);
}

class WriteBackOn : public testing::TestWithParam<Build> {
 protected:
  void SetUp() override { SKIP_WITHOUT_BUILD(GetParam()); }
};

// Refused for every user, root included, who could write the file anyway. A
// Wine prefix belongs to one user, so the Windows row runs as the tests' own.
TEST_P(WriteBackOn, ReadOnlyTargetIsRefusedAndTheLoopGoesOn) {
  const Build build = GetParam();
  for (bool unprivileged : {true, false}) {
    if (unprivileged && build == Build::windows_under_wine) continue;
    Sandbox sandbox;
    Bytes target = sandbox.write_target(small_spec());
    fs::permissions(sandbox.target_path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    RunOptions options = options_for(build);
    options.unprivileged = unprivileged;
    RunResult result = sandbox.run("d0\nYe\nYq\nY", options);
    EXPECT_EQ(result.err, as_written(build, expect::banner + expect::prompt + expect::delete_heading +
                                                slot_line(0, "AAA", "A.TXT") + expect::delete_trailer + "y\n\n" +
                                                write_back_yes + expect::save_open + expect::reason::read_only +
                                                expect::cancelled + "\n" +
                                                expect::prompt + expect::quit + "y\n"))
        << unprivileged;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sandbox.target(), target) << unprivileged;
    EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, WriteBackOn, testing::Values(Build::linux_build, Build::windows_under_wine),
                         build_name);

}  // namespace
