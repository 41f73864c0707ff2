// The commands tamiro prints for the user to copy run as printed: each line
// goes into bash, dash and zsh (and interactive bash and zsh on a terminal,
// where `!` is history), as pasted, and does exactly what it says, for folder
// names that hold every kind of byte a name can hold.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_test.h"
#include "support/pty_session.h"

namespace fs = std::filesystem;

namespace {

struct Name {
  const char* what;
  std::string bytes;
};

const std::vector<Name>& odd_names() {
  static const std::vector<Name> names = {
      {"newline", "new\nline"},
      {"newline at the end", "end\n"},
      {"tab", "a\tb"},
      {"ESC", "e\x1b[31m"},
      {"single quote", "o'neil"},
      {"double quote", "say \"hi\""},
      {"dollar", "$HOME"},
      {"backquote", "`id`"},
      {"bang", "a!b"},
      {"percent", "%PATH%"},
      {"backslash", "a\\b"},
      {"leading dash", "-kx"},
      {"Shift_JIS", "\x93\xFA\x96\x7B"},
      {"Latin-1", "caf\xE9"},
  };
  return names;
}

struct Shell {
  const char* name;
  const char* command;  // reads the pasted line from standard input, without the user's start-up files
};

const Shell shells[] = {{"bash", "bash --norc --noprofile -s"}, {"dash", "dash -s"}, {"zsh", "zsh -f -s"}};

struct LineRun {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs `line` in `shell` in `folder`, as a user's shell of a UTF-8 locale
// with the built tamiro on its PATH.
LineRun run_line(const Shell& shell, const fs::path& folder, const std::string& line) {
  fs::path base = folder.parent_path();
  write_file(base / "pasted", line + "\n");
  std::string command = "cd '" + folder.string() + "' && env -i LC_ALL=C.UTF-8 HOME='" + base.string() +
                        "' PATH='" + program_folder().string() + ":/usr/bin:/bin' " + shell.command + " <'" +
                        (base / "pasted").string() + "' >'" + (base / "out").string() + "' 2>'" +
                        (base / "err").string() + "'";
  int status = std::system(command.c_str());
  LineRun run{read_text(base / "out"), read_text(base / "err"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  fs::remove(base / "pasted");
  fs::remove(base / "out");
  fs::remove(base / "err");
  return run;
}

// The line after `label` in `said`: on the label's line, or on the next one,
// indented, where it did not fit there.
std::string line_after(const std::string& said, const std::string& label) {
  std::size_t at = said.find(label);
  if (at == std::string::npos) return {};
  at += label.size();
  if (at < said.size() && said[at] == '\n') ++at;
  while (at < said.size() && (said[at] == ' ' || said[at] == '\t')) ++at;
  return said.substr(at, said.find('\n', at) - at);
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string leftover = ".kx.exe.tamiro-1-0";

// A folder of that name in the sandbox, with kx.exe and a leftover in it;
// the path the user names the target by.
std::string folder_with_leftover(Sandbox& sandbox, const Name& name, const Bytes& target) {
  fs::path folder = sandbox.work() / name.bytes;
  fs::create_directory(folder);
  write_file(folder / "kx.exe", std::string(target.begin(), target.end()));
  write_file(folder / leftover, "partial");
  return name.bytes + "/kx.exe";
}

// The removal the dialogue prints, in Shift_JIS, for the leftover.
std::string removal_printed(Sandbox& sandbox, const std::string& path) {
  RunOptions options;
  options.arguments = {"--", path};
  options.environment = {"LC_ALL=C.UTF-8"};
  RunResult result = sandbox.run("q\nY", options);
  EXPECT_EQ(result.status, 0) << result.err;
  return line_after(result.err, expect::sj("\t\t不要なら削除してください："));
}

TEST(CopiedCommands, LeftoversRemovalRunsAsPrintedInEveryShell) {
  Bytes target = build_target(small_spec()).bytes;
  for (const Name& name : odd_names()) {
    for (const Shell& shell : shells) {
      SCOPED_TRACE(testing::Message() << name.what << " in " << shell.name);
      Sandbox sandbox;
      std::string path = folder_with_leftover(sandbox, name, target);
      std::string line = removal_printed(sandbox, path);
      ASSERT_FALSE(line.empty());
      EXPECT_EQ(line.find("\\x"), std::string::npos) << line;
      LineRun run = run_line(shell, sandbox.work(), line);
      EXPECT_EQ(run.status, 0) << line;
      EXPECT_EQ(run.out, "") << line;
      EXPECT_EQ(run.err, "") << line;
      EXPECT_EQ(names_in(sandbox.work() / name.bytes), std::vector<std::string>{"kx.exe"}) << line;
      EXPECT_EQ(read_file(sandbox.work() / name.bytes / "kx.exe"), target) << line;
      EXPECT_EQ(names_in(sandbox.work()), std::vector<std::string>{name.bytes}) << "nothing else made: " << line;
    }
  }
}

// Interactive bash and zsh expand `!` as history wherever a quote does not
// keep it.
TEST(CopiedCommands, LeftoversRemovalRunsAsPrintedInInteractiveShells) {
  Bytes target = build_target(small_spec()).bytes;
  const std::vector<std::string> interactive[] = {{"/bin/bash", "--norc", "--noprofile", "-i"},
                                                  {"/bin/zsh", "-f", "-i"}};
  for (const std::vector<std::string>& shell : interactive) {
    for (const Name& name : {Name{"bang", "a!b"}, Name{"bang first", "!x"}, Name{"bang and newline", "!\n"}}) {
      SCOPED_TRACE(testing::Message() << name.what << " in " << shell.front());
      Sandbox sandbox;
      std::string line = removal_printed(sandbox, folder_with_leftover(sandbox, name, target));
      ASSERT_FALSE(line.empty());
      PtySession session(sandbox.work(), {"LC_ALL=C.UTF-8", "HOME=" + sandbox.work().parent_path().string(),
                                          "PS1=$ ", "PATH=/usr/bin:/bin", "TERM=dumb"},
                         nullptr, shell);
      session.type(line + "\n");
      session.type("exit $?\n");
      EXPECT_EQ(session.wait_exit(), 0) << session.screen();
      EXPECT_EQ(session.screen().find("event not found"), std::string::npos) << session.screen();
      EXPECT_EQ(names_in(sandbox.work() / name.bytes), std::vector<std::string>{"kx.exe"}) << line;
    }
  }
}

// The kept text's load, from an edit whose editor failed after a change,
// saves that text into the target edited, wherever it is.
TEST(CopiedCommands, KeptTextsLoadRunsAsPrintedInEveryShell) {
  Bytes target = build_target(small_spec()).bytes;
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  Bytes edited = build_target(renamed).bytes;
  for (const Name& name : odd_names()) {
    SCOPED_TRACE(name.what);
    Sandbox sandbox;
    fs::path base = sandbox.work().parent_path();
    fs::path folder = sandbox.work() / name.bytes;
    fs::create_directory(folder);
    write_file(folder / "kx.exe", std::string(target.begin(), target.end()));
    write_file(base / "fails.sh", "#!/bin/sh\nsed -i s/TARO/JIRO/ \"$1\"\nexit 3\n");
    fs::permissions(base / "fails.sh", fs::perms::owner_all);
    RunOptions options;
    options.arguments = {"--edit", "--", name.bytes + "/kx.exe"};
    options.environment = {"LC_ALL=C.UTF-8", "VISUAL=", "EDITOR=" + (base / "fails.sh").string(),
                           "HOME=" + base.string(), "TMPDIR=" + base.string()};
    RunResult result = sandbox.run("", options);
    ASSERT_EQ(result.status, 1) << result.err;
    // The command stands on a line of its own under "to write it into ..., run".
    ASSERT_NE(result.err.find("to write it into "), std::string::npos) << result.err;
    std::string line = line_after(result.err, ", run");
    ASSERT_NE(line.find("tamiro --load "), std::string::npos) << result.err;
    EXPECT_EQ(line.find("\\x"), std::string::npos) << line;
    for (const Shell& shell : shells) {
      write_file(folder / "kx.exe", std::string(target.begin(), target.end()));
      LineRun run = run_line(shell, sandbox.work(), line);
      EXPECT_EQ(run.status, 0) << shell.name << ": " << line << "\n" << run.err;
      EXPECT_EQ(run.out, "") << shell.name;
      EXPECT_EQ(run.err, "tamiro: saved; 1 entry changed\n") << shell.name << ": " << line;
      EXPECT_EQ(read_file(folder / "kx.exe"), edited) << shell.name << ": " << line;
      EXPECT_EQ(names_in(folder), std::vector<std::string>{"kx.exe"}) << shell.name;
    }
  }
}

}  // namespace
