// Every way an --edit can end, and where the user's text is afterwards: a
// changed text is kept whole (with the editor's own files where it left
// some) in the first place that takes it, HOME, then a safe TMPDIR, then
// /tmp, and the user is told where and how to load it; only a text that
// never changed goes with the private folder.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "program/program_test.h"
#include "support/mounts.h"
#include "support/pty_session.h"

namespace fs = std::filesystem;

namespace {

// Where a folder the run is given (HOME or TMPDIR) stands.
enum class Place { good, missing, unsafe, other_file_system, full };
// What the run leaves of the user's work.
enum class Kept { nothing, text, folder };
// Where it goes.
enum class Where { home, temporary, slash_tmp };

struct Ending {
  const char* name;
  std::string editor;  // the editor script's body: $1 the text
  std::string answers;
  int signal_at_question = 0;  // sent to tamiro once it waits for an answer
  Place home = Place::good;
  Place temporary = Place::good;
  // What comes of it.
  int status = 0;
  int signal = 0;
  Kept kept = Kept::nothing;
  Where where = Where::home;
  std::string said;  // somewhere on standard error
};

// The editor's last acts: a copy of the text it left, to compare the kept
// one with, and tamiro's process id for the signals the test sends.
const std::string changes = "sed -i s/TARO/JIRO/ \"$1\"\n";
const std::string invalidates = "sed -i 's/^nickname\\t.*/nickname/' \"$1\"\n";
const std::string grows = "head -c 2097152 /dev/zero | tr '\\0' '#' >> \"$1\"\n";
const std::string swap_file = "echo unsaved > \"$(dirname \"$1\")/.kx.txt.swp\"\n";
const std::string witness = "cp \"$1\" \"$WITNESS\"\necho $PPID > \"$PIDFILE\"\n"
                            "dirname \"$1\" > \"$FOLDER\"\n";
// Changes the text once the test says the question is on the screen, after
// the editor itself has returned.
const std::string changes_later = "echo $PPID > \"$PIDFILE\"\ndirname \"$1\" > \"$FOLDER\"\n"
                                  "(until [ -e \"$GO\" ]; do sleep 0.01; done\n"
                                  " sed -i s/TARO/JIRO/ \"$1\"; cp \"$1\" \"$WITNESS\"; touch \"$DONE\") "
                                  ">/dev/null 2>&1 &\n";

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

const Ending endings[] = {
    {"valid_saved", changes + witness, "", 0, Place::good, Place::good, 0, 0, Kept::nothing, Where::home,
     "tamiro: saved; 1 entry changed\n"},
    {"unchanged", "sleep 1.1\n" + witness, "", 0, Place::good, Place::good, 0, 0, Kept::nothing, Where::home,
     "nothing to change"},
    {"failed_after_a_change", changes + witness + "exit 3\n", "", 0, Place::good, Place::good, 1, 0, Kept::text,
     Where::home, ") failed with status 3"},
    {"failed_without_a_change", witness + "exit 3\n", "", 0, Place::good, Place::good, 1, 0, Kept::nothing,
     Where::home, ") failed with status 3"},
    {"killed_with_a_swap_file", changes + swap_file + witness + "kill -KILL $$\n", "", 0, Place::good, Place::good,
     1, 0, Kept::folder, Where::home, ") failed with status 137"},
    {"crashed", changes + witness + "kill -SEGV $$\n", "", 0, Place::good, Place::good, 1, 0, Kept::text,
     Where::home, ") failed with status 139"},
    {"over_a_mebibyte", grows + witness, "", 0, Place::good, Place::good, 2, 0, Kept::text, Where::home,
     "larger than 1 MiB"},
    {"invalid_answered_n", invalidates + witness, "n", 0, Place::good, Place::good, 2, 0, Kept::text, Where::home,
     "edit the text again? (Y/N):n\n"},
    {"invalid_then_sigterm", invalidates + witness, "", SIGTERM, Place::good, Place::good, -1, SIGTERM, Kept::text,
     Where::home, "edit the text again? (Y/N):"},
    {"invalid_then_sighup", invalidates + witness, "", SIGHUP, Place::good, Place::good, -1, SIGHUP, Kept::text,
     Where::home, "edit the text again? (Y/N):"},
    {"invalid_then_sigint", invalidates + witness, "", SIGINT, Place::good, Place::good, -1, SIGINT, Kept::text,
     Where::home, "edit the text again? (Y/N):"},
    {"quick_return_then_sigterm", witness, "", SIGTERM, Place::good, Place::good, -1, SIGTERM, Kept::nothing,
     Where::home, "the editor returned at once"},
    {"quick_return_n_after_a_change", changes_later, "n", 0, Place::good, Place::good, 0, 0, Kept::text, Where::home,
     "(Y/N):n\n"},
    {"no_home", changes + witness + "exit 3\n", "", 0, Place::missing, Place::good, 1, 0, Kept::text,
     Where::temporary, ") failed with status 3"},
    {"no_home_unsafe_temporary", changes + witness + "exit 3\n", "", 0, Place::missing, Place::unsafe, 1, 0,
     Kept::text, Where::slash_tmp, ") failed with status 3"},
    {"home_on_another_file_system", changes + swap_file + witness + "kill -KILL $$\n", "", 0,
     Place::other_file_system, Place::good, 1, 0, Kept::folder, Where::home, ") failed with status 137"},
    {"home_full", grows + witness, "", 0, Place::full, Place::good, 2, 0, Kept::text, Where::temporary,
     "larger than 1 MiB"},
    // A home folder any user may write in could have the kept text swapped.
    {"unsafe_home", changes + witness + "exit 3\n", "", 0, Place::unsafe, Place::good, 1, 0, Kept::text,
     Where::temporary, ") failed with status 3"},
};

class EditEndings : public testing::TestWithParam<Ending> {
 protected:
  fs::path base() const { return sandbox.work().parent_path(); }
  fs::path home() const { return base() / "home"; }
  fs::path temporary() const { return base() / "tmp"; }
  fs::path file(const char* name) const { return base() / name; }

  // The folders as the row has them; false where this machine cannot.
  bool set_up(const Ending& row) {
    fs::create_directory(temporary());
    fs::permissions(temporary(), row.temporary == Place::unsafe ? fs::perms(0777) : fs::perms(0700));
    if (row.home == Place::missing) return true;
    fs::create_directory(home());
    if (row.home == Place::unsafe) fs::permissions(home(), fs::perms(0777));
    if (row.home == Place::other_file_system || row.home == Place::full) {
      mount_ = std::make_unique<Mount>(Mount::tmpfs(home(), row.home == Place::full ? "size=1m" : "size=8m"));
      if (!mount_->mounted()) return false;
    }
    return true;
  }

  RunOptions options(const Ending& row) const {
    fs::path editor = base() / "editor.sh";
    write_file(editor, "#!/bin/sh\n" + row.editor);
    fs::permissions(editor, fs::perms::owner_all);
    RunOptions options;
    options.arguments = {"--edit"};
    options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + editor.string(),
                           "TMPDIR=" + temporary().string(),
                           "HOME=" + (row.home == Place::missing ? base() / "no-home" : home()).string(),
                           "WITNESS=" + file("witness").string(), "PIDFILE=" + file("pid").string(),
                           "GO=" + file("go").string(), "DONE=" + file("done").string(),
                           "FOLDER=" + file("folder").string()};
    return options;
  }

  // Waits for the editor's word, without a deadline of its own beyond the
  // test's patience.
  static bool wait_for_file(const fs::path& path) {
    for (int tries = 0; tries < 1000 && !fs::exists(path); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(path);
  }

  // True when the process has ended (a zombie, not yet collected).
  static bool ended(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    return state == "Z" || !stat;
  }

  pid_t tamiro() const {
    Bytes pid = read_file(file("pid"));
    return std::stoi(std::string(pid.begin(), pid.end()));
  }

  RunResult run(const Ending& row) {
    if (row.signal_at_question == 0 && row.answers.empty()) return sandbox.run("", options(row));
    return sandbox.run_after(
        [&] {
          if (fs::exists(file("pid")) && row.editor == changes_later) {
            write_file(file("go"), "");
            wait_for_file(file("done"));
          }
          if (row.signal_at_question == 0) return;
          pid_t process = tamiro();
          ::kill(process, row.signal_at_question);
          // The answer never comes: the signal alone ends the wait.
          for (int tries = 0; tries < 500 && !ended(process); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          ended_before_the_input_closed_ = ended(process);
        },
        row.answers, options(row));
  }

  // The kept files or folders, in the place the row names.
  std::vector<fs::path> kept_in(Where where) const {
    fs::path folder = where == Where::home ? home() : where == Where::temporary ? temporary() : fs::path("/tmp");
    std::vector<fs::path> kept;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
      if (entry.path().filename().string().starts_with("tamiro-kept-")) kept.push_back(entry.path());
    }
    return kept;
  }

  // The private folder the editor had.
  fs::path private_folder() const {
    std::string path = read_text(file("folder"));
    if (path.ends_with('\n')) path.pop_back();
    return path;
  }

  Sandbox sandbox;
  std::unique_ptr<Mount> mount_;
  bool ended_before_the_input_closed_ = false;
};

TEST_P(EditEndings, KeepTheChangedTextWholeAndSayWhere) {
  const Ending& row = GetParam();
  if (!set_up(row)) GTEST_SKIP() << "no tmpfs can be mounted here";
  std::vector<fs::path> kept_before = kept_in(Where::slash_tmp);
  Bytes target = sandbox.write_target(small_spec());
  RunResult result = run(row);
  EXPECT_EQ(result.status, row.status) << result.err;
  EXPECT_EQ(result.signal, row.signal) << result.err;
  // Lines that a long path broke are joined again, as the texts have them.
  std::string said = expect::with_names_joined(result.err);
  EXPECT_NE(said.find(row.said), std::string::npos) << result.err;
  if (row.signal_at_question != 0) {
    EXPECT_TRUE(ended_before_the_input_closed_) << "the signal ended the wait for an answer";
  }
  if (std::string(row.name) != "valid_saved") {
    EXPECT_EQ(sandbox.target(), target);
  }
  EXPECT_FALSE(fs::exists(private_folder())) << "the private folder is gone";
  EXPECT_TRUE(fs::is_empty(temporary()) || row.where == Where::temporary);
  std::vector<fs::path> kept = kept_in(row.where);
  if (row.where == Where::slash_tmp) {
    // Other programs' files there are not this run's.
    std::erase_if(kept, [&](const fs::path& path) {
      return std::find(kept_before.begin(), kept_before.end(), path) != kept_before.end() ||
             fs::is_directory(path) || read_file(path) != read_file(file("witness"));
    });
  }
  for (Where elsewhere : {Where::home, Where::temporary}) {
    if (elsewhere != row.where) {
      EXPECT_TRUE(kept_in(elsewhere).empty()) << "nothing, not even a part, elsewhere";
    }
  }
  if (row.kept == Kept::nothing) {
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(result.err.find("kept"), std::string::npos) << result.err;
    return;
  }
  ASSERT_EQ(kept.size(), 1u) << result.err;
  fs::path text = row.kept == Kept::folder ? kept.front() / "kx.txt" : kept.front();
  EXPECT_EQ(read_file(text), read_file(file("witness"))) << "kept whole";
  if (row.kept == Kept::folder) {
    EXPECT_EQ(read_text(kept.front() / ".kx.txt.swp"), "unsaved\n");
    EXPECT_NE(said.find("tamiro: your text and the editor's own files are kept in " + kept.front().string() +
                        "\ntamiro: to write it into kx.exe, run tamiro --load '" + text.string() + "' '" +
                        sandbox.work().string() + "'\n"),
              std::string::npos)
        << result.err;
  } else {
    EXPECT_NE(said.find("tamiro: your text is kept in " + text.string() + "\ntamiro: to write it into kx.exe, run tamiro --load '" +
                        text.string() + "' '" + sandbox.work().string() + "'\n"),
              std::string::npos)
        << result.err;
  }
  if (row.where == Where::slash_tmp) fs::remove_all(kept.front());
}

// Where no place takes the text (no HOME, a TMPDIR that is full, a /tmp
// that others may write in), the user is told so plainly and where the
// text still is: the private folder stays, the text in it whole. The run
// has a mount namespace of its own, where /tmp is such a folder and the
// test's own folders are reached through /mnt.
TEST(EditEndingsNowhere, SaysTheTextCouldNotBeKeptAndWhereItIs) {
  if (!running_as_root() || std::system("unshare --mount true 2>/dev/null") != 0) {
    GTEST_SKIP() << "needs a mount namespace";
  }
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  fs::path base = sandbox.work().parent_path();
  fs::path temporary = base / "tmp";
  fs::create_directory(temporary);
  Mount full = Mount::tmpfs(temporary, "size=3m");
  if (!full.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  fs::permissions(temporary, fs::perms(0700));
  // The same folders as the run sees them.
  fs::path seen_base = fs::path("/mnt") / base.lexically_relative("/tmp");
  fs::path editor = base / "editor.sh";
  write_file(editor, "#!/bin/sh\n" + grows + "cp \"$1\" \"$WITNESS\"\n");
  fs::permissions(editor, fs::perms::owner_all);
  RunOptions options;
  options.arguments = {"--edit"};
  options.wrapper = {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                     // A program built under /tmp is reached through /mnt too.
                     "mount --rbind /tmp /mnt && mount -t tmpfs -o mode=0777 tamiro-test /tmp && "
                     "program=$0 && case $program in /tmp/*) program=/mnt/${program#/tmp/};; esac && "
                     "exec \"$program\" \"$@\""};
  options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + (seen_base / "editor.sh").string(),
                         "TMPDIR=" + (seen_base / "tmp").string(), "HOME=" + (seen_base / "no-home").string(),
                         "WITNESS=" + (seen_base / "witness").string()};
  RunResult result = sandbox.run("", options);
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_EQ(sandbox.target(), target);
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(temporary)) left.push_back(entry.path());
  ASSERT_EQ(left.size(), 1u) << "the private folder stays, and no part of a copy\n" << result.err;
  EXPECT_EQ(read_file(left.front() / "kx.txt"), read_file(base / "witness"));
  std::string still_in = (seen_base / "tmp" / left.front().filename() / "kx.txt").string();
  EXPECT_NE(expect::with_names_joined(result.err)
                .find("tamiro: could not keep your text elsewhere; it is still in " + still_in +
                      "\ntamiro: to write it into kx.exe, run tamiro --load '" + still_in + "' '" +
                      sandbox.work().string() + "'\n"),
            std::string::npos)
      << result.err;
  fs::remove_all(left.front());
}

INSTANTIATE_TEST_SUITE_P(Rows, EditEndings, testing::ValuesIn(endings),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
