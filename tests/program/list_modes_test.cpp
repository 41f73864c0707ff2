// --dump and --load, run as a user runs them: a dump loads back without
// touching kx.exe, an edited text is stored as Shift_JIS and nothing outside
// the block changes, a text in another encoding loads, and an invalid text
// names its line and writes nothing.
#include <cstdlib>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "program/program_test.h"

namespace fs = std::filesystem;

namespace {

std::string sj(const char* utf8) { return to_sjis(utf8); }

RunOptions with(std::vector<std::string> arguments, std::vector<std::string> environment = {"LC_ALL=C.UTF-8"}) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.environment = std::move(environment);
  return options;
}

struct FileTimes {
  ino_t inode;
  timespec modified;
};

FileTimes times_of(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return {status.st_ino, status.st_mtim};
}

bool same(const FileTimes& a, const FileTimes& b) {
  return a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

// Fields a careless dump would lose or confuse.
TargetSpec odd_spec() {
  TargetSpec spec = small_spec();
  spec.definitions = {{"\xED\x40\x87\x90", "A.TXT"},   // the NEC duplicates of 纊 and ≒
                      {"\x81\x20\xFF", ""},            // bytes that are no character, an empty file name
                      {"TRAILING ", " LEADING"}};      // spaces at the ends
  return spec;
}

std::string dump_of(Sandbox& sandbox, std::vector<std::string> environment = {"LC_ALL=C.UTF-8"}) {
  RunResult result = sandbox.run("", with({"--dump"}, std::move(environment)));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "") << "no banner, no question";
  return result.out;
}

RunResult load(Sandbox& sandbox, const std::string& text, std::vector<std::string> environment = {"LC_ALL=C.UTF-8"}) {
  write_file(sandbox.work().parent_path() / "list.txt", text);
  return sandbox.run("", with({"--load", (sandbox.work().parent_path() / "list.txt").string()}, std::move(environment)));
}

TEST(ListModes, DumpThenLoadLeavesTheFileUntouched) {
  for (const TargetSpec& spec : {small_spec(), odd_spec()}) {
    Sandbox sandbox;
    Bytes target = sandbox.write_target(spec);
    FileTimes before = times_of(sandbox.target_path());
    std::string text = dump_of(sandbox);
    RunResult result = load(sandbox, text);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "tamiro: nothing to change; kx.exe is left as it is\n");
    EXPECT_EQ(sandbox.target(), target);
    EXPECT_TRUE(same(times_of(sandbox.target_path()), before)) << "same inode, same modification time";
  }
}

TEST(ListModes, DumpShowsTheListInUtf8) {
  Sandbox sandbox;
  TargetSpec spec = small_spec();
  spec.definitions = {{sj("雑談"), "CHAT.TXT"}};
  sandbox.write_target(spec);
  std::string text = dump_of(sandbox);
  EXPECT_TRUE(text.starts_with("# tamiro: encoding UTF-8\n")) << text;
  EXPECT_TRUE(text.ends_with("\nnickname\tTARO\ndefinition\t雑談\tCHAT.TXT\n")) << text;
  EXPECT_EQ(text, dump_of(sandbox)) << "two dumps of one block are the same text";
}

// A new nickname, a definition removed and one added with ソ表, whose trail
// bytes are backslashes: stored as Shift_JIS, and only the block changes.
TEST(ListModes, EditedListIsStoredAndDumpedAgain) {
  Sandbox sandbox;
  BuiltTarget original = build_target(small_spec());
  sandbox.write_target(original.bytes);
  std::string text = dump_of(sandbox);
  std::string edited = text.substr(0, text.find("nickname\t")) +
                       "nickname\tJIRO\n"
                       "definition\tAAA\tA.TXT\n"
                       "definition\tCCC\tC.TXT\n"
                       "definition\tソ表の会議\tSOHYO.TXT\n";
  RunResult result = load(sandbox, edited);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "tamiro: saved; 2 entries changed\n") << "the nickname, and a definition in another's place";
  Bytes saved = sandbox.target();
  ASSERT_EQ(saved.size(), original.bytes.size());
  std::size_t block = original.block_offset;
  std::size_t block_end = slot_offset(original, 10);
  for (std::size_t at = 0; at < saved.size(); ++at) {
    if (at < block + block_field::nickname || at >= block_end) {
      ASSERT_EQ(saved[at], original.bytes[at]) << "byte " << at << " lies outside the fields";
    }
  }
  std::string slot2(saved.begin() + static_cast<long>(slot_offset(original, 2)),
                    saved.begin() + static_cast<long>(slot_offset(original, 2) + 11));
  EXPECT_EQ(slot2, sj("ソ表の会議") + std::string(1, '\0'));
  EXPECT_EQ(dump_of(sandbox), edited);
}

TEST(ListModes, ShiftJisDumpLoadsUnderAUtf8Locale) {
  Sandbox sandbox;
  TargetSpec spec = small_spec();
  spec.definitions = {{sj("雑談"), "CHAT.TXT"}};
  Bytes target = sandbox.write_target(spec);
  std::string text = dump_of(sandbox, {"LC_ALL=ja_JP.SJIS"});
  ASSERT_TRUE(text.starts_with("# tamiro: encoding Shift_JIS\n"));
  EXPECT_NE(text.find(sj("雑談")), std::string::npos) << "written in Shift_JIS";
  std::size_t at = text.find("TARO");
  text.replace(at, 4, "JIRO");
  RunResult result = load(sandbox, text, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(result.status, 0) << result.err;
  TargetSpec renamed = spec;
  renamed.nickname = "JIRO";
  EXPECT_EQ(sandbox.target(), build_target(renamed).bytes);
}

// What PowerShell 5.1's > writes: UTF-16 with a BOM, lines ending in CR LF.
TEST(ListModes, Utf16TextWithABomLoads) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("nickname\tJIRO\r\ndefinition\tAAA\tA.TXT\r\n")) utf16 += std::string{c, '\0'};
  RunResult result = load(sandbox, utf16);
  EXPECT_EQ(result.status, 0) << result.err;
  TargetSpec expected = small_spec();
  expected.nickname = "JIRO";
  expected.definitions.resize(1);
  BuiltTarget built = build_target(expected);
  Bytes saved = sandbox.target();
  EXPECT_EQ(read_le16(saved, built.block_offset + block_field::count), 1);
  EXPECT_EQ(std::string(saved.begin() + static_cast<long>(built.block_offset + block_field::nickname),
                        saved.begin() + static_cast<long>(built.block_offset + block_field::nickname + 5)),
            std::string("JIRO", 5));
}

TEST(ListModes, StandardInputIsADash) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  RunResult result = sandbox.run("nickname\tJIRO\n", with({"--load", "-"}));
  EXPECT_EQ(result.status, 0) << result.err;
  TargetSpec expected = small_spec();
  expected.nickname = "JIRO";
  expected.definitions.clear();
  BuiltTarget built = build_target(expected);
  EXPECT_EQ(read_le16(sandbox.target(), built.block_offset + block_field::count), 0);
}

// A long option cut to a unique prefix, and --load=FILE, do what the full
// form does: the same streams, status and file afterwards.
TEST(ListModes, PrefixesAndJoinedValuesAreTheFullForms) {
  struct Case {
    std::vector<std::string> given;
    std::vector<std::string> full;
  };
  const std::string list = "nickname\tJIRO\ndefinition\tNEW\tNEW.TXT\n";
  for (const Case& c : {Case{{"--dum"}, {"--dump"}}, Case{{"--d"}, {"--dump"}}, Case{{"--load=-"}, {"--load", "-"}},
                        Case{{"--lo", "-"}, {"--load", "-"}}, Case{{"--loa=list.txt"}, {"--load", "list.txt"}},
                        Case{{"--load=--dump"}, {"--load", "--dump"}}}) {
    RunResult results[2];
    Bytes targets[2];
    for (int form = 0; form < 2; ++form) {
      Sandbox sandbox;
      sandbox.write_target(small_spec());
      write_file(sandbox.work() / "list.txt", list);
      write_file(sandbox.work() / "--dump", list);
      results[form] = sandbox.run(list, with(form == 0 ? c.given : c.full));
      targets[form] = sandbox.target();
    }
    EXPECT_EQ(results[0].out, results[1].out) << c.given[0];
    EXPECT_EQ(results[0].err, results[1].err) << c.given[0];
    EXPECT_EQ(results[0].status, results[1].status) << c.given[0];
    EXPECT_EQ(targets[0], targets[1]) << c.given[0];
    EXPECT_EQ(results[1].status, 0) << c.given[0] << ": " << results[1].err;
    if (c.full[0] == "--load") {
      EXPECT_NE(targets[1], build_target(small_spec()).bytes) << c.given[0] << ": saved";
    }
  }
}

// Each problem with its line, in the help's language, and nothing written.
TEST(ListModes, InvalidTextNamesItsLinesAndWritesNothing) {
  struct Case {
    std::vector<std::string> environment;
    std::string err;
  };
  // Each message is followed by its line, marked with "  | ", tabs as \t.
  for (const Case& c : {Case{{"LC_ALL=C.UTF-8"},
                             ":2: unknown keyword: a line starts with nickname or definition\n"
                             ":3: the file name is longer than 12 bytes\n"
                             ":4: a bad escape: use \\\\, \\t, \\n, \\r, \\s, \\e or \\xHH\n"},
                        Case{{"LC_ALL=ja_JP.UTF-8"},
                             ":2: 不明なキーワードです。行は nickname か definition で始めてください。\n"
                             ":3: ファイル名が 12 バイトを超えています。\n"
                             ":4: エスケープが正しくありません。\\\\、\\t、\\n、\\r、\\s、\\e、\\xHH が使えます。\n"}}) {
    const std::vector<std::string> lines = {"  | definitoin\\tA\\tB\n", "  | definition\\tA\\tTHIRTEEN.TXTX\n",
                                            "  | definition\\t\\q\\tB\n"};
    Sandbox sandbox;
    Bytes target = sandbox.write_target(small_spec());
    RunResult result = load(sandbox,
                            "nickname\tTARO\ndefinitoin\tA\tB\ndefinition\tA\tTHIRTEEN.TXTX\ndefinition\t\\q\tB\n",
                            c.environment);
    std::string name = (sandbox.work().parent_path() / "list.txt").string();
    std::string expected;
    for (std::size_t at = 0, line = 0; at < c.err.size(); ++line) {
      std::size_t end = c.err.find('\n', at) + 1;
      std::string problem = c.err.substr(at, end - 1 - at);  // ":LINE: message"
      std::size_t message = problem.find(": ", 1);
      expected += expect::diagnostic(name + problem.substr(0, message + 1), problem.substr(message + 2)) + lines[line];
      at = end;
    }
    EXPECT_EQ(result.err, expected);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(sandbox.target(), target);
  }
}

// With the reason, in the user's language.
TEST(ListModes, UnreadableFileIsStatus2) {
  struct Case {
    const char* file;
    const char* locale;
    const char* said;
  };
  for (Case c : {Case{"no-such-list.txt", "LC_ALL=C.UTF-8", "tamiro: cannot read no-such-list.txt: not found\n"},
                 Case{"no-such-list.txt", "LC_ALL=ja_JP.UTF-8", "tamiro: no-such-list.txt を読み込めません（見つかりません）。\n"},
                 Case{".", "LC_ALL=C.UTF-8", "tamiro: cannot read .: not a regular file\n"}}) {
    Sandbox sandbox;
    Bytes target = sandbox.write_target(small_spec());
    RunResult result = sandbox.run("", with({"--load", c.file}, {c.locale}));
    EXPECT_EQ(result.err, c.said) << c.file << " " << c.locale;
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(sandbox.target(), target);
  }
}

// The load's and the block's checks come first, in tamiro's own voice on
// standard error: English lines that name the target under a non-Japanese
// locale, the dialogue's messages under a Japanese one, both in the locale's
// encoding. The layout diagnostic's numbers stay ASCII and never go into a dump.
struct StartUpCase {
  const char* name;
  std::function<std::optional<Bytes>()> target;
  bool unprivileged;
  std::string english;
  std::string japanese;  // UTF-8; Shift_JIS under a Shift_JIS locale
};

void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }

const StartUpCase start_up_cases[] = {
    {"missing", []() -> std::optional<Bytes> { return std::nullopt; }, false, "tamiro: cannot open kx.exe: not found\n",
     "ＫＸ．ＥＸＥのオープンに失敗しました。\n\t\tファイル：kx.exe\n\t\t理由：見つかりません。\n"},
    {"unreadable", []() -> std::optional<Bytes> { return build_target(small_spec()).bytes; }, true, "tamiro: cannot read kx.exe: permission denied\n",
     "ＫＸの読み込みに失敗しました。\n\t\tファイル：kx.exe\n\t\t理由：アクセス権限がありません。\n"},
    {"too_large", [] { return Bytes(60001, 'Q'); }, false, "tamiro: kx.exe is over 60000 bytes: not the program tamiro edits\n",
     "ＫＸのサイズが異常です。\n\t\tファイル：kx.exe\n"},
    {"no_signature", [] { return Bytes(5000, 'Q'); }, false,
     "tamiro: kx.exe: no configuration block (Error:ID); is it kx.exe?\n",
     "Error:ID\tＫＸ．ＥＸＥが異常です。\n\t\tファイル：kx.exe\n"},
    {"layout", [] { return built([](TargetSpec& s) { s.marker_shift_slots = 1; }); }, false,
     "tamiro: kx.exe is damaged: its block ends at 0x235, not 0x209\n"
     "tamiro: a kx.exe packed with EXEPACK cannot be used\n",
     "\n\t235\t209\nInternal rror\tＫＸの内部が異常です。\n\t\tＥＸＥＰＡＣＫをかけたＫＸは使用できません。\n"
     "\t\tファイル：kx.exe\n"},
};

class StartUpChecks : public testing::TestWithParam<StartUpCase> {};

TEST_P(StartUpChecks, ComeFirstInTheLocalesLanguageAndEncoding) {
  const StartUpCase& c = GetParam();
  struct Locale {
    const char* variable;
    std::string expected;
  };
  for (const Locale& locale : {Locale{"LC_ALL=C.UTF-8", c.english}, Locale{"LC_ALL=C", c.english},
                               Locale{"LC_ALL=ja_JP.UTF-8", c.japanese}, Locale{"LC_ALL=ja_JP.SJIS", sj(c.japanese.c_str())}}) {
    for (const char* mode : {"--dump", "--edit"}) {
      Sandbox sandbox;
      std::optional<Bytes> target = c.target();
      if (target) {
        sandbox.write_target(*target);
        if (c.unprivileged) fs::permissions(sandbox.target_path(), fs::perms::none);
      }
      RunOptions options = with({mode}, {locale.variable, "VISUAL=false"});
      options.unprivileged = c.unprivileged;
      RunResult result = sandbox.run("", options);
      EXPECT_EQ(result.err, locale.expected) << locale.variable << " " << mode;
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.status, 1);
      if (target) {
        EXPECT_EQ(sandbox.target(), *target);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, StartUpChecks, testing::ValuesIn(start_up_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A text over the limit is refused as it is read, from a file and from
// standard input alike: status 2 and nothing written. Comment lines make a
// text that would otherwise load.
TEST(ListModes, TextLargerThanTheLimitIsRefused) {
  Sandbox dumped;
  dumped.write_target(small_spec());
  std::string huge = dump_of(dumped) + std::string(1024 * 1024, '#') + "\n";
  for (bool from_input : {false, true}) {
    for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=ja_JP.UTF-8"}) {
      Sandbox sandbox;
      Bytes target = sandbox.write_target(small_spec());
      fs::path list = sandbox.work().parent_path() / "list.txt";
      write_file(list, huge);
      RunOptions options = with({"--load", from_input ? "-" : list.string()}, {locale});
      if (from_input) options.stdin_path = list;
      RunResult result = sandbox.run("", options);
      bool japanese = std::string(locale).find("ja") != std::string::npos;
      // A name too long for the line breaks after its particle, and the
      // join puts a space where the break was.
      std::string japanese_named = "tamiro: " + list.string() + " は一覧のテキストには大きすぎます（上限 1 MiB）。";
      std::string after_particle = columns_of(japanese_named, false) > 79 ? " " : "";
      std::string named = japanese ? "tamiro: " + list.string() + " は" + after_particle +
                                         "一覧のテキストには大きすぎます（上限 1 MiB）。\n"
                                   : "tamiro: " + list.string() + " is larger than 1 MiB, far more than any list text\n";
      std::string from_standard_input =
          japanese ? "tamiro: 標準入力は一覧のテキストには大きすぎます（上限 1 MiB）。\n"
                   : "tamiro: standard input is larger than 1 MiB, far more than any list text\n";
      std::string expected = from_input ? from_standard_input : named;
      EXPECT_EQ(expect::with_names_joined(result.err), expected) << from_input << locale;
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(sandbox.target(), target);
    }
  }
}

// The bound itself: a text of exactly 1 MiB loads; input that never ends,
// from a pipe or a device, is cut past the bound and refused.
TEST(ListModes, TextOfExactlyTheLimitLoadsAndEndlessInputIsRefused) {
  Sandbox sandbox;
  Bytes target = sandbox.write_target(small_spec());
  std::string text = dump_of(sandbox);
  std::string line = "#" + std::string(62, '-') + "\n";
  while (text.size() + line.size() <= 1024 * 1024) text += line;
  text += "#" + std::string(1024 * 1024 - text.size() - 2, '-') + "\n";
  ASSERT_EQ(text.size(), 1024u * 1024u);
  RunResult exact = load(sandbox, text);
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(exact.err, "tamiro: nothing to change; kx.exe is left as it is\n");
  RunOptions from_yes = with({"--load", "-"});
  from_yes.wrapper = {"sh", "-c", "yes '#' | \"$0\" \"$@\""};
  RunResult endless_pipe = sandbox.run("", from_yes);
  EXPECT_EQ(endless_pipe.status, 2) << endless_pipe.err;
  EXPECT_EQ(endless_pipe.err, "tamiro: standard input is larger than 1 MiB, far more than any list text\n");
  RunResult endless_device = sandbox.run("", with({"--load", "/dev/zero"}));
  EXPECT_EQ(endless_device.status, 2) << endless_device.err;
  EXPECT_EQ(endless_device.err, "tamiro: /dev/zero is larger than 1 MiB, far more than any list text\n");
  EXPECT_EQ(sandbox.target(), target);
}

// A text saved with CR line ends alone (vim's ff=mac) loads as the dump does.
TEST(ListModes, TextWithCarriageReturnsAloneLoads) {
  Sandbox sandbox;
  sandbox.write_target(small_spec());
  std::string text = dump_of(sandbox);
  for (char& c : text) c = c == '\n' ? '\r' : c;
  std::size_t nickname = text.find("nickname\tTARO");
  ASSERT_NE(nickname, std::string::npos);
  text.replace(nickname, 13, "nickname\tJIRO");
  RunResult result = load(sandbox, text);
  EXPECT_EQ(result.status, 0) << result.err;
  TargetSpec renamed = small_spec();
  renamed.nickname = "JIRO";
  EXPECT_EQ(sandbox.target(), build_target(renamed).bytes);
}

}  // namespace

namespace {

bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// A text converted on the way no longer has its check line as the dump wrote
// it. PowerShell 5.1's `tamiro --dump > list.txt` decodes the UTF-8 with the
// console's code page (932) and writes UTF-16: refused, as is that mojibake
// written as UTF-8. A text saved again as Shift_JIS ("ANSI" in Notepad on a
// Japanese Windows) reads right as such, and loads as the intact dump does.
TEST(ListModes, TextConvertedOnTheWayIsRefusedAndOneSavedAsShiftJisLoads) {
  Sandbox source;
  source.write_target(sample_spec());
  std::string dump = dump_of(source);
  std::string edited = with_nickname(dump, "JIRO");
  fs::path base = source.work().parent_path();
  write_file(base / "intact.txt", edited);
  ASSERT_TRUE(shell("cd '" + base.string() + "' && { printf '\\377\\376'; iconv -c -f CP932 -t UTF-16LE intact.txt; }"
                    " > powershell.txt && iconv -c -f CP932 -t UTF-8 intact.txt > mojibake.txt"
                    " && iconv -f UTF-8 -t CP932 intact.txt > ansi.txt"
                    " && sed '1s/UTF-8/Shift_JIS/' ansi.txt > shift_jis.txt"
                    " && iconv -f CP932 -t UTF-8 shift_jis.txt > shift_jis_in_utf8.txt"));
  Sandbox reference;
  reference.write_target(sample_spec());
  ASSERT_EQ(reference.run("", with({"--load", (base / "intact.txt").string()})).status, 0);
  // Both ways: a UTF-8 dump saved as Shift_JIS, a Shift_JIS dump converted
  // to UTF-8 with iconv; each is read in the encoding its check line reads
  // right in, and a line says so.
  struct Case {
    const char* file;
    bool loads;
    const char* read_as;  // the encoding the line names; empty for none
  };
  for (Case c : {Case{"intact.txt", true, ""}, Case{"powershell.txt", false, ""}, Case{"mojibake.txt", false, ""},
                 Case{"ansi.txt", true, "Shift_JIS"}, Case{"shift_jis.txt", true, ""},
                 Case{"shift_jis_in_utf8.txt", true, "UTF-8"}}) {
    Sandbox sandbox;
    Bytes target = sandbox.write_target(sample_spec());
    std::string path = (base / c.file).string();
    RunResult result = sandbox.run("", with({"--load", path}));
    if (c.loads) {
      EXPECT_EQ(result.status, 0) << c.file << "\n" << result.err;
      EXPECT_EQ(sandbox.target(), reference.target()) << c.file;
      std::string told = *c.read_as == '\0' ? ""
                                              : "tamiro: reading " + path + " as " + c.read_as +
                                                    ": its check line reads right\n";
      EXPECT_EQ(expect::with_names_joined(result.err), told + "tamiro: saved; 1 entry changed\n") << c.file;
    } else {
      EXPECT_EQ(result.status, 2) << c.file;
      EXPECT_EQ(result.err.rfind(path + ":2:", 0), 0u) << c.file << "\n" << result.err;
      EXPECT_NE(result.err.find("the text was converted on the way"), std::string::npos) << c.file;
      // The advice of a POSIX host: no Windows shells.
      EXPECT_NE(result.err.find("back to the encoding it names with iconv"), std::string::npos)
          << c.file << "\n" << result.err;
      EXPECT_EQ(result.err.find("PowerShell"), std::string::npos) << c.file;
      EXPECT_EQ(sandbox.target(), target) << c.file;
    }
  }
  // Standard input is named as such, not as "-".
  for (bool japanese : {false, true}) {
    Sandbox sandbox;
    sandbox.write_target(sample_spec());
    RunResult result = sandbox.run(read_text(base / "ansi.txt"),
                                   with({"--load", "-"}, {japanese ? "LC_ALL=ja_JP.UTF-8" : "LC_ALL=C.UTF-8"}));
    EXPECT_EQ(result.err, japanese ? "tamiro: 標準入力を確認行から Shift_JIS と判断して読み込みました。\n"
                                     "tamiro: 1 件の項目を変更して保存しました。\n"
                                   : "tamiro: reading standard input as Shift_JIS: its check line reads right\n"
                                     "tamiro: saved; 1 entry changed\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(sandbox.target(), reference.target());
  }
}

// A dump read back through glibc's SJIS, which is JIS X 0201 at 5C and 7E:
// every escape would land as text, so the check line's \ and ~ name the
// fault and the way out, and nothing is written. The same ¥ typed into a
// field of a dump says what to type instead.
TEST(ListModes, DumpReadBackByAJisX0201TableIsRefusedWithItsFault) {
  Sandbox source;
  source.write_target(small_spec());
  fs::path base = source.work().parent_path();
  std::string dump = dump_of(source);
  write_file(base / "list.txt", with_nickname(dump, "C:\\\\DOS"));
  ASSERT_TRUE(shell("cd '" + base.string() +
                    "' && iconv -f UTF-8 -t SJIS list.txt | iconv -f SJIS -t UTF-8 > back.txt"));
  write_file(base / "typed.txt", dump.replace(dump.find("A.TXT"), 5, "C:\u00A5DOS"));
  struct Case {
    const char* file;
    std::string said;
  };
  const std::string back = (base / "back.txt").string();
  const std::string typed = (base / "typed.txt").string();
  for (const Case& c :
       {Case{"back.txt", back + ":2:\n"
                                "    the check line came back with \\ as U+00A5, the yen sign, and ~ as U+203E,\n"
                                "      the overline: the text was converted with a Shift_JIS table that is not\n"
                                "      code page 932, which reads every escape as text. Load the Shift_JIS file\n"
                                "      itself, which tamiro reads, or convert that file again with\n"
                                "      iconv -f CP932 (or nkf -x --ic=CP932)\n"
                                "  | # tamiro: check 漢字かなカナｶﾅ\u00A5\u203E\n"},
        Case{"typed.txt", typed + ":11:\n"
                                  "    U+00A5, the yen sign, which no dump holds: a Shift_JIS table that is not\n"
                                  "      code page 932 made it of a backslash, or a Mac's yen key typed it. Write\n"
                                  "      a backslash as \\\\ (on a Mac, Option with the yen key types \\)\n"
                                  "  | definition\\tAAA\\tC:\u00A5DOS\n"}}) {
    Sandbox sandbox;
    Bytes target = sandbox.write_target(small_spec());
    RunResult result = sandbox.run("", with({"--load", (base / c.file).string()}));
    EXPECT_EQ(result.status, 2) << c.file;
    EXPECT_EQ(result.out, "") << c.file;
    EXPECT_EQ(result.err, c.said) << c.file;
    EXPECT_EQ(sandbox.target(), target) << c.file;
  }
}

}  // namespace

namespace {

// A save the file refuses says so in tamiro's own voice, with the target and
// the reason, in the locale's language and encoding; status 1, nothing written.
TEST(ListModes, RefusedSaveNamesTheTargetAndTheReason) {
  struct Case {
    const char* locale;
    std::string said;
  };
  const std::string japanese =
      "ＫＸのオープンに失敗しました。\n\t\tファイル：kx.exe\n\t\t理由：ファイルが読み取り専用です。\n";
  for (const Case& c : {Case{"LC_ALL=C.UTF-8", "tamiro: cannot open kx.exe to save it: read-only\n"},
                        Case{"LC_ALL=ja_JP.UTF-8", japanese}, Case{"LC_ALL=ja_JP.SJIS", sj(japanese.c_str())}}) {
    Sandbox sandbox;
    Bytes target = sandbox.write_target(small_spec());
    std::string text = with_nickname(dump_of(sandbox), "JIRO");
    fs::permissions(sandbox.target_path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    write_file(sandbox.work().parent_path() / "list.txt", text);
    RunOptions options = with({"--load", (sandbox.work().parent_path() / "list.txt").string()}, {c.locale});
    options.unprivileged = true;
    RunResult result = sandbox.run("", options);
    EXPECT_EQ(result.err, c.said) << c.locale;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(sandbox.target(), target);
    EXPECT_EQ(sandbox.entries(), std::vector<std::string>{"kx.exe"});
  }
}

}  // namespace

namespace {

// Bytes that the text's encoding does not take are named with that encoding:
// the one its first line says, or UTF-16 for a text with that BOM.
TEST(ListModes, BadBytesNameTheTextsEncoding) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& dump)> broken;
    std::string english;
    std::string japanese;
  };
  auto with_bad_nickname = [](const std::string& dump) { return with_nickname(dump, "TA\xFF"); };
  const Case cases[] = {
      {"utf8_said", with_bad_nickname, "list.txt:10: bytes that are not valid UTF-8\n",
       "list.txt:10: UTF-8 として不正なバイト列があります。\n"},
      {"shift_jis_said",
       [&](const std::string& dump) {
         // The check line, written for UTF-8, goes too: a comment keeps the numbering.
         std::string text = with_bad_nickname(dump);
         std::size_t second = text.find('\n') + 1;
         text.replace(second, text.find('\n', second) - second, "#");
         return text.replace(0, text.find('\n'), "# tamiro: encoding Shift_JIS");
       },
       "list.txt:10: bytes that are not valid Shift_JIS\n", "list.txt:10: Shift_JIS として不正なバイト列があります。\n"},
      {"utf16", [](const std::string&) { return std::string("\xFF\xFE\x00\xD8", 4); },
       "list.txt: bytes that are not valid UTF-16\n", "list.txt: UTF-16 として不正なバイト列があります。\n"},
  };
  for (const Case& c : cases) {
    for (bool japanese : {false, true}) {
      Sandbox sandbox;
      Bytes target = sandbox.write_target(small_spec());
      fs::path list = sandbox.work() / "list.txt";
      write_file(list, c.broken(dump_of(sandbox)));
      RunResult result = sandbox.run("", with({"--load", "list.txt"}, {japanese ? "LC_ALL=ja_JP.UTF-8" : "LC_ALL=C.UTF-8"}));
      EXPECT_TRUE(result.err.starts_with(japanese ? c.japanese : c.english)) << c.name << "\n" << result.err;
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(sandbox.target(), target);
    }
  }
}

}  // namespace

namespace {

// A name in a message stays in the locale's encoding; bytes that are not
// valid there, and control characters a terminal would obey, are \xHH.
TEST(ListModes, NamesInMessagesStayInTheLocalesEncoding) {
  Sandbox missing;
  missing.write_target(small_spec());
  RunResult unreadable = missing.run("", with({"--load", "\x1b[31m\xff.txt"}, {"LC_ALL=C.UTF-8"}));
  EXPECT_EQ(unreadable.err, "tamiro: cannot read \\x1B[31m\\xFF.txt: not found\n");
  struct Case {
    const char* locale;
    std::string base;
    std::string heading;
    std::string indent;
    std::string way_out;
  };
  const std::string japanese_heading =
      "ＫＸ．ＥＸＥのオープンに失敗しました。\n\t\t大文字と小文字だけが異なる名前のファイルが複数あります。\n";
  const std::string japanese_way_out = "\t\tどれか一つのファイルをパスとして指定してください。\n";
  for (const Case& c : {Case{"LC_ALL=ja_JP.UTF-8", "漢字", japanese_heading, "\t\t", japanese_way_out},
                        Case{"LC_ALL=ja_JP.SJIS", sj("漢字"), sj(japanese_heading.c_str()), "\t\t", sj(japanese_way_out.c_str())},
                        Case{"LC_ALL=C.UTF-8", "漢字",
                             "tamiro: cannot open 漢字.exe: several names differ only in case:\n", "  ",
                             "tamiro: give one of the files as the path to open it\n"}}) {
    Sandbox sandbox;
    Bytes target = build_target(small_spec()).bytes;
    write_file(sandbox.work() / (c.base + ".EXE"), std::string(target.begin(), target.end()));
    write_file(sandbox.work() / (c.base + ".Exe"), std::string(target.begin(), target.end()));
    RunResult result = sandbox.run("", with({"--dump", c.base + ".exe"}, {c.locale}));
    EXPECT_EQ(result.err, c.heading + c.indent + c.base + ".EXE\n" + c.indent + c.base + ".Exe\n" + c.way_out)
        << c.locale;
    EXPECT_EQ(result.status, 1);
  }
}

}  // namespace
