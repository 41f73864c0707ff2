// --edit with the editors users have, in a terminal window that tmux holds:
// a line typed and never saved, then tamiro ended by SIGTERM or the window
// closed. The message names a file that holds the typed line, and its steps
// (the editor's -r for a swap file, then the printed load command) save it
// into the target.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "program/program_test.h"
#include "support/tmux_terminal.h"

namespace fs = std::filesystem;

namespace {

enum class End { sigterm, window_closed };

// A key: typed as it is, or pressed by its tmux name.
struct Key {
  bool named;
  std::string keys;
};
Key typed(std::string keys) { return {false, std::move(keys)}; }
Key pressed(std::string name) { return {true, std::move(name)}; }

struct EditorRow {
  const char* name;
  const char* program;  // the command, and the name of the process
  const char* package;
  std::vector<Key> keys;  // a definition line typed at the end
  End end;
  const char* startup_file = "";  // under HOME, holding startup_text
  const char* startup_text = "";
};

void PrintTo(const EditorRow& row, std::ostream* out) { *out << row.name; }

std::vector<Key> vim_keys() {
  return {pressed("G"), typed("o"), typed("definition"), pressed("Tab"), typed("DDD"), pressed("Tab"), typed("D.TXT"),
          pressed("Escape")};
}
std::vector<Key> nano_keys() {
  return {pressed("M-/"), typed("definition"), pressed("Tab"), typed("DDD"), pressed("Tab"), typed("D.TXT")};
}
std::vector<Key> emacs_keys() {
  return {pressed("M->"), typed("definition"), pressed("C-q"), pressed("Tab"), typed("DDD"), pressed("C-q"),
          pressed("Tab"), typed("D.TXT")};
}

const char* const vim_swaps_elsewhere = "set directory=~/swaps\n";

const EditorRow rows[] = {
    {"vim_sigterm", "vim", "vim", vim_keys(), End::sigterm},
    {"vim_window_closed", "vim", "vim", vim_keys(), End::window_closed},
    {"vim_swap_folder_sigterm", "vim", "vim", vim_keys(), End::sigterm, ".vimrc", vim_swaps_elsewhere},
    {"nvim_sigterm", "nvim", "neovim", vim_keys(), End::sigterm},
    {"nvim_window_closed", "nvim", "neovim", vim_keys(), End::window_closed},
    {"nvim_swap_folder_sigterm", "nvim", "neovim", vim_keys(), End::sigterm, ".config/nvim/init.vim",
     vim_swaps_elsewhere},
    {"nano_sigterm", "nano", "nano", nano_keys(), End::sigterm},
    {"nano_window_closed", "nano", "nano", nano_keys(), End::window_closed},
    {"emacs_sigterm", "emacs", "emacs-nox", emacs_keys(), End::sigterm},
    {"emacs_window_closed", "emacs", "emacs-nox", emacs_keys(), End::window_closed},
};

bool installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The target with the typed definition.
Bytes with_the_typed_line() {
  TargetSpec spec = small_spec();
  spec.definitions.push_back({"DDD", "D.TXT"});
  return build_target(spec).bytes;
}

// The lines after a message's heading, names joined again.
std::vector<std::string> after(const std::string& said, const std::string& heading) {
  std::vector<std::string> found;
  for (std::size_t at = 0; (at = said.find(heading, at)) != std::string::npos;) {
    at += heading.size();
    found.push_back(said.substr(at, said.find('\n', at) - at));
  }
  return found;
}

// Runs a printed line in bash, in `folder`, the built tamiro first in PATH.
int run_line(const std::string& line, const fs::path& folder) {
  fs::path script = folder / "line.sh";
  write_file(script, line + "\n");
  std::string path = program_folder().string() + ":/usr/bin:/bin";
  int status = std::system(("cd '" + folder.string() + "' && PATH=" + path + " LC_ALL=C.UTF-8 HOME='" +
                            folder.string() + "' bash '" + script.string() + "' </dev/null >/dev/null 2>&1")
                               .c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RealEditors : public testing::TestWithParam<EditorRow> {};

TEST_P(RealEditors, TypedLineIsNamedWithTheWayBack) {
  const EditorRow& row = GetParam();
  if (!TmuxTerminal::available()) GTEST_SKIP() << "needs package tmux";
  if (!installed(row.program)) GTEST_SKIP() << "needs package " << row.package;
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  fs::path base = sandbox.work().parent_path();
  fs::path home = base / "home";
  fs::create_directories(home / "swaps");
  fs::create_directory(base / "tmp");
  fs::permissions(base / "tmp", fs::perms(0700));
  if (*row.startup_file != '\0') {
    fs::create_directories((home / row.startup_file).parent_path());
    write_file(home / row.startup_file, row.startup_text);
  }
  fs::path err = base / "err";
  fs::path status = base / "status";
  // Killed, its status lands beside; in a window that closes, tamiro is the
  // window's own process, as a terminal started with `-e tamiro --edit` has it.
  std::string tamiro = "env -i HOME='" + home.string() + "' TERM=xterm-256color PATH=/usr/bin:/bin LC_ALL=C.UTF-8 TMPDIR='" +
                       (base / "tmp").string() + "' EDITOR=" + row.program + " TAMIRO_EDIT_WAIT=0 '" +
                       program_folder().string() + "/tamiro' --edit 2>'" + err.string() + "'";
  std::string command = "cd '" + sandbox.work().string() + "' && " +
                        (row.end == End::sigterm ? tamiro + "; echo $? > '" + status.string() + "'" : "exec " + tamiro);
  TmuxTerminal terminal(command);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for("CCC")) << terminal.screen();
  for (const Key& key : row.keys) {
    if (key.named) {
      terminal.press(key.keys);
    } else {
      terminal.type(key.keys);
    }
  }
  ASSERT_TRUE(terminal.wait_for("D.TXT")) << terminal.screen();
  ::usleep(300000);  // the editor has taken the last key
  pid_t process = row.end == End::sigterm ? child_named(terminal.window_process(), "tamiro") : terminal.window_process();
  ASSERT_NE(process, 0);
  if (row.end == End::sigterm) {
    ::kill(process, SIGTERM);
    for (int waited = 0; waited < 100 && read_file(status).empty(); ++waited) ::usleep(100000);
    EXPECT_EQ(read_text(status), "143\n") << read_text(err);
  } else {
    terminal.close();
    EXPECT_TRUE(wait_gone(process));
  }
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_TRUE(fs::is_empty(base / "tmp")) << "the private folder is gone";
  std::string said = expect::with_names_joined(read_text(err));
  // kx.txt itself is the dump as it was: no command offers to load it.
  EXPECT_EQ(said.find("to write it into "), said.find("to write it into ", said.find("what you typed")))
      << "only the typed line's own offer: " << said;
  std::vector<std::string> unsaved = after(said, "what you typed and did not save is in ");
  ASSERT_EQ(unsaved.size(), 1u) << said;
  EXPECT_NE(read_text(unsaved.front()).find("D.TXT"), std::string::npos)
      << "the named file holds the typed line:\n" << read_text(unsaved.front());
  std::vector<std::string> recover = after(said, "to get it back, run ");
  std::string load;
  fs::path loaded_from = unsaved.front();
  if (recover.empty()) {
    std::vector<std::string> loads = after(said, "kx.exe, run ");
    ASSERT_FALSE(loads.empty()) << said;
    load = loads.back();
  } else {
    // The editor's -r, then the text written to a file, headless.
    std::string written = (base / "recovered.txt").string();
    std::string headless = std::string(row.program) == "nvim" ? " --headless" : " -es";
    std::string read_back = recover.front();
    read_back.insert(read_back.find(' '), headless + " -n -i NONE");
    EXPECT_EQ(run_line(read_back + " -c \"w! " + written + "\" -c \"qa!\"", base), 0) << read_back;
    std::vector<std::string> loads = after(said, "(:w FILE) and run ");
    ASSERT_EQ(loads.size(), 1u) << said;
    load = std::regex_replace(loads.front(), std::regex("FILE"), written);
    loaded_from = written;
  }
  fs::create_directory(base / "elsewhere");
  EXPECT_EQ(run_line(load, base / "elsewhere"), 0) << load << "\n" << read_text(loaded_from);
  EXPECT_EQ(sandbox.target(), with_the_typed_line()) << said;
}

// The window's close hangs the terminal up: an editor that does not read
// its terminal learns of it from tamiro's SIGHUP, once, after the while an
// editor on the terminal gets to see the hangup there and save by itself.
TEST(Hangup, ReachesTheEditorOnce) {
  if (!TmuxTerminal::available()) GTEST_SKIP() << "needs package tmux";
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  fs::path base = sandbox.work().parent_path();
  fs::create_directory(base / "home");
  fs::create_directory(base / "tmp");
  fs::permissions(base / "tmp", fs::perms(0700));
  fs::path hangups = base / "hangups";
  fs::path editor = base / "counts.sh";
  write_file(editor, "#!/bin/sh\ntrap 'echo hup >> " + hangups.string() + "' HUP\necho ready > " +
                         (base / "ready").string() + "\ni=0; while [ $i -lt 30 ] && [ ! -e " + hangups.string() + " ]; do sleep 0.1; i=$((i+1)); done\n");
  fs::permissions(editor, fs::perms(0755));
  TmuxTerminal terminal("cd '" + sandbox.work().string() + "' && exec env -i HOME='" + (base / "home").string() +
                        "' TERM=xterm-256color PATH=/usr/bin:/bin LC_ALL=C.UTF-8 TMPDIR='" + (base / "tmp").string() +
                        "' EDITOR='" + editor.string() + "' '" + program_folder().string() + "/tamiro' --edit 2>'" +
                        (base / "err").string() + "'");
  ASSERT_TRUE(terminal.started());
  for (int waited = 0; waited < 100 && read_file(base / "ready").empty(); ++waited) ::usleep(50000);
  pid_t tamiro = terminal.window_process();
  terminal.close();
  EXPECT_TRUE(wait_gone(tamiro));
  EXPECT_EQ(read_text(hangups), "hup\n") << read_text(base / "err");
  EXPECT_EQ(sandbox.target(), target);
  EXPECT_TRUE(fs::is_empty(base / "tmp"));
}

INSTANTIATE_TEST_SUITE_P(Editors, RealEditors, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<EditorRow>& info) { return std::string(info.param.name); });

}  // namespace
