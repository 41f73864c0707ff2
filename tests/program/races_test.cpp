// Other writers at the worst moments: a file replaced or written to while it
// is loaded, and two sessions that save the same file at once. strace holds
// the program at the named call while the test acts.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "program/program_test.h"
#include "support/save_begun.h"

namespace fs = std::filesystem;

namespace {

Bytes sized_target(std::int32_t size) {
  TargetSpec spec = small_spec();
  spec.total_size = size;
  return build_target(spec).bytes;
}

// Holds the program at a call on the target's own name or descriptor. The
// name is given as the program uses it, relative to its folder.
RunOptions held_at(const std::string& injection) {
  RunOptions options;
  options.wrapper = {"strace", "-qq", "-f", "-o", "/dev/null", "-P", "kx.exe", "-E", "ASAN_OPTIONS=detect_leaks=0",
                     "-e", "inject=" + injection};
  return options;
}

// The run, without the line strace prints about the path it resolved.
RunResult without_strace_notice(RunResult result) {
  if (result.err.starts_with("strace: ")) result.err.erase(0, result.err.find('\n') + 1);
  return result;
}

// Runs `act` on a thread of its own a little after the program starts.
class Meanwhile {
 public:
  explicit Meanwhile(std::function<void()> act)
      : thread_([act = std::move(act)] {
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          act();
        }) {}
  ~Meanwhile() { thread_.join(); }

 private:
  std::thread thread_;
};

void replace_with(Sandbox& sandbox, const Bytes& bytes) {
  write_file(sandbox.work() / "new.exe", std::string(bytes.begin(), bytes.end()));
  fs::rename(sandbox.work() / "new.exe", sandbox.target_path());
}

// The file is replaced by a larger one between the first look at it and the
// read: the load takes the new file whole, or refuses it, and never cuts it.
TEST(Races, FileReplacedWhileItIsOpenedIsNeverCut) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  sandbox.write_target(sized_target(60000));
  Bytes larger = sized_target(60000);
  larger.resize(78000, 'L');
  RunResult result;
  {
    Meanwhile replace([&] { replace_with(sandbox, larger); });
    result = without_strace_notice(sandbox.run("d0\nYe\nY", held_at("openat:delay_enter=1000000:when=1")));
  }
  EXPECT_EQ(after_banner(result), expect::load_size + expect::file_line("kx.exe")) << "the 78000-byte file is too large";
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(sandbox.target(), larger);
}

// A write by another program while the file is read: the load reads it
// again, so the save keeps that write.
TEST(Races, WriteDuringTheReadIsReadAgainAndKept) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  Bytes target = sized_target(60000);
  sandbox.write_target(target);
  RunResult result;
  {
    Meanwhile write([&] {
      std::fstream file(sandbox.target_path(), std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(1000);
      file.put('!');
    });
    result = without_strace_notice(sandbox.run("d0\nYe\nY", held_at("read:delay_exit=1000000:when=1")));
  }
  EXPECT_EQ(result.status, 0) << result.err;
  Bytes saved = sandbox.target();
  ASSERT_EQ(saved.size(), target.size());
  EXPECT_EQ(saved[1000], '!') << "the other program's write is kept";
  EXPECT_NE(saved, target) << "and the delete is saved";
}

// The save has opened kx.exe and waits for its lock when another program
// moves the file away and leaves a copy of the same bytes at its name: the
// open file is unchanged, so only the look at the name after the lock tells,
// and the save is refused as a change since the load. The copy keeps the
// name, and the moved file its bytes.
TEST(Races, FileMovedAwayWhileTheSaveWaitsForTheLockIsNotSaved) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox sandbox;
  Bytes target = sized_target(60000);
  sandbox.write_target(target);
  fs::path elsewhere = sandbox.work().parent_path() / "moved.exe";
  ino_t copy = 0;
  RunResult result;
  {
    Meanwhile move([&] {
      fs::rename(sandbox.target_path(), elsewhere);
      write_file(sandbox.target_path(), std::string(target.begin(), target.end()));
      copy = inode_of(sandbox.target_path());
    });
    result = without_strace_notice(sandbox.run("d0\nYe\nYq\nY", held_at("flock:delay_enter=1000000:when=1")));
  }
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find(expect::target_changed), std::string::npos) << result.err;
  EXPECT_EQ(inode_of(sandbox.target_path()), copy) << "the copy keeps the name";
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_EQ(read_file(elsewhere), target);
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
}

// Two sessions save the same file: while the first is still flushing, the
// second loads, waits for the lock, then finds the file replaced and refuses.
// One edit is saved, and the other session says that it was not. The second
// starts once the first holds its lock, so a slow start of the first cannot
// push its save past the second's wait for the lock (40 tries, 50 ms apart).
TEST(Races, OverlappingSavesNeverBothSucceed) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  Sandbox first;
  Bytes target = sized_target(60000);
  first.write_target(target);
  Sandbox second;
  fs::create_symlink(first.target_path(), second.target_path());
  RunResult first_result;
  RunResult second_result;
  {
    WhenTheSaveHasBegun start_the_second(first.target_path(),
                                         [&] { second_result = second.run("d1\nYe\nYq\nY"); });
    RunOptions options;
    options.wrapper = {"strace", "-qq", "-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                       "-e", "inject=fsync:delay_enter=1000000:when=1"};
    first_result = first.run("d0\nYe\nY", options);
  }
  EXPECT_EQ(first_result.status, 0) << first_result.err;
  EXPECT_NE(second_result.err.find(expect::target_changed), std::string::npos) << "the second save is refused";
  Bytes saved = first.target();
  EXPECT_NE(saved, target);
  EXPECT_EQ(read_le16(saved, build_target([] {
                                TargetSpec spec = small_spec();
                                spec.total_size = 60000;
                                return spec;
                              }())
                                 .block_offset +
                                 block_field::count),
            2)
      << "one definition deleted, not two";
}

// Another program acts while the save is held: in the flush of its new file,
// before its last look; or just before its names change hands, after it.
// It renames its own file over kx.exe, gives kx.exe a second name, moves it
// away and leaves a link, or moves it away and leaves a copy of the same
// bytes, which only the file's identity tells apart. The last look sees it, or the
// swap of names shows what came out and is undone: the other program's work
// stays whole, no sibling is left, and the save says why it stopped.
TEST(Races, AnotherProgramDuringTheSaveKeepsItsWork) {
  if (!strace_available()) GTEST_SKIP() << strace_unavailable();
  enum class Act { rename_over, hard_link, link_to_moved, copy_for_moved };
  RunOptions in_the_flush;
  in_the_flush.wrapper = {"strace", "-qq", "-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                          "-e", "inject=fsync:delay_enter=1500000:when=1"};
  std::vector<RunOptions> holds = {in_the_flush};
  // Without the Linux extensions no names are swapped: the moment between
  // the last look and the rename stays open there.
  if (linux_extensions) holds.push_back(held_at("renameat,renameat2:delay_enter=1500000:when=1"));
  for (const RunOptions& hold : holds) {
    for (Act act : {Act::rename_over, Act::hard_link, Act::link_to_moved, Act::copy_for_moved}) {
      Sandbox sandbox;
      Bytes target = sized_target(60000);
      sandbox.write_target(target);
      Bytes theirs(30000, 'T');
      fs::path elsewhere = sandbox.work().parent_path() / "moved.exe";
      ino_t copy = 0;
      RunResult result;
      {
        WhenTheSaveHasBegun meddle(sandbox.target_path(), [&] {
          switch (act) {
            case Act::rename_over:
              replace_with(sandbox, theirs);
              break;
            case Act::hard_link:
              fs::create_hard_link(sandbox.target_path(), sandbox.work() / "copy.exe");
              break;
            case Act::link_to_moved:
              fs::rename(sandbox.target_path(), elsewhere);
              fs::create_symlink(elsewhere, sandbox.target_path());
              break;
            case Act::copy_for_moved:
              fs::rename(sandbox.target_path(), elsewhere);
              write_file(sandbox.target_path(), std::string(target.begin(), target.end()));
              copy = inode_of(sandbox.target_path());
              break;
          }
        });
        result = without_strace_notice(sandbox.run("d0\nYe\nYq\nY", hold));
      }
      std::string row = std::to_string(static_cast<int>(act)) + " " + hold.wrapper.back();
      EXPECT_EQ(result.status, 0) << row << ": q ends the session after the refusal";
      EXPECT_NE(result.err.find(expect::target_changed_during_save), std::string::npos) << row << result.err;
      switch (act) {
        case Act::rename_over:
          EXPECT_EQ(sandbox.target(), theirs) << row;
          EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << row;
          break;
        case Act::copy_for_moved:
          EXPECT_EQ(inode_of(sandbox.target_path()), copy) << row << ": their copy keeps the name";
          EXPECT_EQ(sandbox.target(), target) << row;
          EXPECT_EQ(read_file(elsewhere), target) << row;
          EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << row;
          break;
        case Act::hard_link:
          EXPECT_EQ(sandbox.target(), target) << row;
          EXPECT_EQ(fs::hard_link_count(sandbox.target_path()), 2u) << row;
          EXPECT_EQ(sandbox.entries(), (std::vector<std::string>{"copy.exe", "kx.exe"})) << row;
          break;
        case Act::link_to_moved:
          EXPECT_TRUE(fs::is_symlink(sandbox.target_path())) << row;
          EXPECT_EQ(read_file(elsewhere), target) << row;
          EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"}) << row;
          break;
      }
    }
  }
}

}  // namespace
