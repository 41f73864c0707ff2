// Which file is the target: kx.exe in the current folder, found by ASCII case
// where only a DOS-era name such as KX.EXE is there, or the file or folder a
// path names. The file is loaded and saved under the name the folder lists.
#include <cstdlib>
#include <filesystem>

#include "program/program_test.h"

namespace fs = std::filesystem;

namespace {

const std::string delete_and_save = "d0\nYe\nY";

Bytes small_target() { return build_target(small_spec()).bytes; }

Bytes saved(const Bytes& target) { return saved_bytes(target, delete_and_save); }

void write_bytes(const fs::path& path, const Bytes& bytes) { write_file(path, std::string(bytes.begin(), bytes.end())); }

RunOptions with_path(const std::string& path) {
  RunOptions options;
  options.arguments = {path};
  return options;
}

// The heading, a line for each name, and the way out.
const std::string several_lines(const std::vector<std::string>& names) {
  std::string lines = expect::sj("\t\t大文字と小文字だけが異なる名前のファイルが複数あります。\n");
  for (const std::string& name : names) lines += "\t\t" + name + "\n";
  return lines + expect::sj("\t\tどれか一つのファイルをパスとして指定してください。\n");
}

TEST(TargetByCase, UpperCaseNameAloneIsLoadedAndSavedUnderItsOwnName) {
  Sandbox sandbox;
  write_bytes(sandbox.work() / "KX.EXE", small_target());
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"KX.EXE"}) << "no kx.exe appears beside it";
  EXPECT_EQ(read_file(sandbox.work() / "KX.EXE"), saved(small_target()));
}

TEST(TargetByCase, TwoNamesThatDifferOnlyInCaseAreRefusedAndLeftAlone) {
  Sandbox sandbox;
  Bytes other = small_target();
  other.back() ^= 1;
  write_bytes(sandbox.work() / "KX.EXE", small_target());
  write_bytes(sandbox.work() / "Kx.Exe", other);
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(after_banner(result), expect::load_open + several_lines({"KX.EXE", "Kx.Exe"}));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(read_file(sandbox.work() / "KX.EXE"), small_target());
  EXPECT_EQ(read_file(sandbox.work() / "Kx.Exe"), other);
}

// The names go into the dialogue's Shift_JIS: converted from the locale's
// UTF-8, or as \xHH where they have no Shift_JIS form.
TEST(TargetByCase, NamesAreShownInShiftJis) {
  struct Case {
    std::string base;
    std::string shown;
  };
  for (const Case& c : {Case{"漢字", expect::sj("漢字")}, Case{"\xff", "\\xFF"}}) {
    Sandbox sandbox;
    write_bytes(sandbox.work() / (c.base + ".EXE"), small_target());
    write_bytes(sandbox.work() / (c.base + ".Exe"), small_target());
    RunOptions options = with_path(c.base + ".exe");
    options.environment = {"LC_ALL=C.UTF-8"};
    RunResult result = sandbox.run(delete_and_save, options);
    EXPECT_EQ(after_banner(result), expect::load_open + several_lines({c.shown + ".EXE", c.shown + ".Exe"}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(sandbox.work() / (c.base + ".EXE")), small_target());
  }
}

TEST(TargetByCase, ExactNameWinsOverOtherCases) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  Bytes upper = target;
  upper.back() ^= 1;
  write_bytes(sandbox.work() / "KX.EXE", upper);
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(sandbox.target(), saved(target));
  EXPECT_EQ(read_file(sandbox.work() / "KX.EXE"), upper);
}

TEST(TargetByCase, TwoNamesOfOneFileAreOneCandidate) {
  Sandbox sandbox;
  write_bytes(sandbox.work() / "KX.EXE", small_target());
  fs::create_symlink("KX.EXE", sandbox.work() / "Kx.exe");
  fs::create_hard_link(sandbox.work() / "KX.EXE", sandbox.work() / "kX.eXe");
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(sandbox.work() / "KX.EXE"), saved(small_target()));
  EXPECT_TRUE(fs::is_symlink(sandbox.work() / "Kx.exe"));
  EXPECT_EQ(fs::hard_link_count(sandbox.work() / "KX.EXE"), 2u) << "rewritten in place, no link broken";
}

TEST(TargetByCase, OnlyRegularFilesAnswer) {
  Sandbox sandbox;
  fs::create_directory(sandbox.work() / "KX.EXE");
  fs::create_symlink("nowhere", sandbox.work() / "Kx.Exe");
  RunResult result = sandbox.run(delete_and_save);
  EXPECT_EQ(after_banner(result),
            expect::load_open + expect::file_line("kx.exe") + expect::load_reason("見つかりません"));
  EXPECT_EQ(result.status, 1);
}

// A path names the target from any current folder; nothing is made there.
struct PathCase {
  const char* name;
  const char* file;  // written under the work folder
  const char* path;  // given on the command line, run in the work folder
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const PathCase path_cases[] = {
    {"folder", "dos/kx/kx.exe", "dos/kx"},
    {"folder_with_an_upper_case_target", "dos/kx/KX.EXE", "dos/kx/"},
    {"file_of_another_name", "dos/kx/OTHER.EXE", "dos/kx/OTHER.EXE"},
    {"lower_case_name_finds_upper_case_file", "dos/kx/KX.EXE", "dos/kx/kx.exe"},
    {"bare_name_in_the_current_folder", "KX.EXE", "kx.exe"},
};

class TargetPath : public testing::TestWithParam<PathCase> {};

TEST_P(TargetPath, EditsTheNamedFileOnly) {
  const PathCase& c = GetParam();
  Sandbox sandbox;
  fs::create_directories((sandbox.work() / c.file).parent_path());
  write_bytes(sandbox.work() / c.file, small_target());
  std::vector<std::string> before = sandbox.entries();
  RunResult result = sandbox.run(delete_and_save, with_path(c.path));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(sandbox.work() / c.file), saved(small_target()));
  EXPECT_EQ(sandbox.entries(), before) << "nothing new in the current folder";
  fs::path folder = (sandbox.work() / c.file).parent_path();
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
            1)
      << "no sibling left beside the target";
  EXPECT_TRUE(fs::exists(sandbox.work() / c.file)) << "saved under its own name";
}

INSTANTIATE_TEST_SUITE_P(Paths, TargetPath, testing::ValuesIn(path_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder's path names the file looked for in it.
TEST(TargetPath, MissingPathIsAnOpenFailure) {
  for (auto [path, named] : std::vector<std::pair<std::string, std::string>>{
           {"no/such/kx.exe", "no/such/kx.exe"},
           {"missing.exe", "missing.exe"},
           {"empty-folder", "empty-folder/kx.exe"},
           {"empty-folder/", "empty-folder/kx.exe"}}) {
    Sandbox sandbox;
    fs::create_directory(sandbox.work() / "empty-folder");
    RunResult result = sandbox.run("q\nY", with_path(path));
    EXPECT_EQ(after_banner(result),
              expect::load_open + expect::file_line(named) + expect::load_reason("見つかりません")) << path;
    EXPECT_EQ(result.status, 1) << path;
    RunOptions dump = with_path(path);
    dump.arguments.insert(dump.arguments.begin(), "--dump");
    dump.environment.push_back("LC_ALL=C.UTF-8");
    EXPECT_EQ(sandbox.run("", dump).err, "tamiro: cannot open " + named + ": not found\n") << path;
  }
}

// A save that fails names the file as the path gave it, as a load does.
TEST(TargetPath, FailedSaveNamesTheFileItsPathGave) {
  Sandbox sandbox;
  fs::create_directory(sandbox.work() / "old disk");
  Bytes target = build_target(small_spec()).bytes;
  fs::path file = sandbox.work() / "old disk" / "KX.EXE";
  write_file(file, std::string(target.begin(), target.end()));
  fs::permissions(file, fs::perms(0444));
  RunOptions options = with_path("old disk/KX.EXE");
  options.unprivileged = running_as_root();
  fs::permissions(sandbox.work() / "old disk", fs::perms::all);
  RunResult result = sandbox.run("d0\nYe\nYq\nY", options);
  EXPECT_NE(result.err.find(expect::sj("ＫＸのオープンに失敗しました。\n\t\tファイル：old disk/KX.EXE\n") +
                            expect::reason::read_only),
            std::string::npos)
      << result.err;
  EXPECT_EQ(read_file(file), target);
}

// A name too long for the dialogue's file line goes to a line of its own,
// indented as the line is: every line stays within 79 columns.
TEST(TargetPath, LongMissingNameStandsOnALineOfItsOwn) {
  Sandbox sandbox;
  std::string path(56, 'b');
  path += ".exe";
  RunResult result = sandbox.run("q\nY", with_path(path.c_str()));
  EXPECT_EQ(after_banner(result), expect::load_open + expect::sj("\t\tファイル：\n\t\t") + path + "\n" +
                                      expect::load_reason("見つかりません"));
  EXPECT_EQ(result.status, 1);
}

// The dialogue's lines that end in a name, through the program, byte for
// byte as they were before its fitting and that of tamiro's own texts became
// one rule: the file line with names of 20, 53 and 54 (79 and 80 columns with
// the line's heading), 60 and 100 columns, and double-byte names across 79
// and 80; then a leftover's removal line across 79 and 80.
TEST(TargetPath, DialogueLinesThatEndInANameBreakAsBefore) {
  const std::string open_failed = expect::sj("ＫＸ．ＥＸＥのオープンに失敗しました。\n");
  const std::string not_found = expect::sj("\t\t理由：見つかりません。\n");
  const std::string file = expect::sj("\t\tファイル：");
  std::string kanji_26;
  for (int count = 0; count < 26; ++count) kanji_26 += "会";
  struct Row {
    std::string path;  // UTF-8
    std::string after_banner;
  };
  const Row rows[] = {
      {std::string(20, 'b'), open_failed + file + std::string(20, 'b') + "\n" + not_found},
      {std::string(53, 'b'), open_failed + file + std::string(53, 'b') + "\n" + not_found},
      {std::string(54, 'b'), open_failed + file + "\n\t\t" + std::string(54, 'b') + "\n" + not_found},
      {std::string(60, 'b'), open_failed + file + "\n\t\t" + std::string(60, 'b') + "\n" + not_found},
      {std::string(100, 'b'), open_failed + file + "\n\t\t" + std::string(100, 'b') + "\n" + not_found},
      {kanji_26 + "x", open_failed + file + expect::sj(kanji_26) + "x\n" + not_found},
      {kanji_26 + "xy", open_failed + file + "\n\t\t" + expect::sj(kanji_26) + "xy\n" + not_found},
  };
  for (const Row& row : rows) {
    Sandbox sandbox;
    RunOptions options = with_path(row.path);
    options.environment = {"LC_ALL=C.UTF-8"};
    RunResult result = sandbox.run("q\nY", options);
    EXPECT_EQ(after_banner(result), row.after_banner) << row.path;
    EXPECT_EQ(result.out, "") << row.path;
    EXPECT_EQ(result.status, 1) << row.path;
  }
  // 42 columns of heading, then rm -- 'FOLDER/.kx.exe.tamiro-1-0' of 27 and
  // the folder's.
  Bytes target = small_target();
  for (std::size_t folder_width : {10u, 11u}) {
    Sandbox sandbox;
    std::string folder(folder_width, 'f');
    fs::create_directory(sandbox.work() / folder);
    write_bytes(sandbox.work() / folder / "kx.exe", target);
    fs::path leftover = sandbox.work() / folder / ".kx.exe.tamiro-1-0";
    write_file(leftover, "partial");
    ASSERT_EQ(std::system(("touch -d '2026-01-02 03:04:00Z' '" + leftover.string() + "'").c_str()), 0);
    RunOptions options = with_path(folder + "/kx.exe");
    options.environment = {"LC_ALL=C.UTF-8", "TZ=UTC"};
    RunResult result = sandbox.run("q\nY", options);
    std::string command = "rm -- '" + folder + "/.kx.exe.tamiro-1-0'";
    std::string removal = expect::sj("\t\t不要なら削除してください：") + (folder_width == 11 ? "\n\t\t" : "") + command + "\n";
    EXPECT_EQ(result.err.substr(0, result.err.find(removal) + removal.size()),
              expect::banner + expect::sj("保存途中の一時ファイルがあります（7 バイト、2026-01-02 03:04）。\n") + removal)
        << folder_width;
    EXPECT_EQ(read_file(leftover), Bytes({'p', 'a', 'r', 't', 'i', 'a', 'l'})) << "the leftover is left";
  }
}

}  // namespace
