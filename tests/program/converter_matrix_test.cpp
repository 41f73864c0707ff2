// Dumps put through the converters Japanese users run every day, with one
// field changed, then loaded: each row ends in one of two ways, kx.exe
// holding exactly the change, or nothing written (status 2) and a message
// that names what the converter did. No row may end with other bytes and
// status 0.
#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "program/program_test.h"

namespace fs = std::filesystem;

namespace {

std::string sj(const char* utf8) { return to_sjis(utf8); }

bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

bool tool_found(const std::string& tool) { return shell("command -v " + tool + " >/dev/null 2>&1"); }

RunOptions in_locale(std::vector<std::string> arguments, const char* locale) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.environment = {std::string("LC_ALL=") + locale};
  return options;
}

// A list with a nickname of its own, its definitions as given.
TargetSpec list_of(std::vector<FixtureDefinition> definitions) {
  TargetSpec spec = small_spec();
  spec.definitions = std::move(definitions);
  return spec;
}

struct NamedList {
  const char* name;
  TargetSpec spec;
};

// The sample, and lists with every class of character a block may hold.
std::vector<NamedList> lists() {
  return {
      {"sample", sample_spec()},
      // The user-defined area, an NEC duplicate (纊 at ED 40, ≒ at 87 90),
      // an IBM code that is canonical (樰 at FA ED), an NEC special (①).
      {"duplicates", list_of({{"\xF0\x40\xF9\xFC", "USER.TXT"}, {"\xED\x40\x87\x90\xFA\xED\x87\x40", "NEC.TXT"}})},
      // Half-width kana, 5C and 7E in names, escapes, gap bytes.
      {"kana_and_escapes",
       list_of({{"\xB1\xB2\xDE", "KANA.TXT"},
                {"C:\\DOS~1", "A\\B~C.TXT"},
                {"A\tB", " SP"},
                {"\x80\xA0\xFD", "GAP.TXT"}})},
      // The characters that converters map apart: ～ ∥ － ￠ ￡ ￢; ＼ ￥ and
      // ￣ each in a list of its own, so that one refused does not hide
      // another stored wrong.
      {"wave_dash_and_signs", list_of({{sj("～∥－￠￡￢"), "WAVE.TXT"}})},
      {"full_width_yen", list_of({{sj("＼￥"), "YEN.TXT"}})},
      {"full_width_macron", list_of({{sj("￣"), "MACRON.TXT"}})},
  };
}

// A converter as a user runs it: a shell command from in.txt to out.txt,
// for a dump of one encoding.
struct Converter {
  const char* name;
  bool for_shift_jis_dump;  // else for a UTF-8 dump
  std::string tool;         // the program that must be there
  std::string command;
};

std::string python(const char* decode, const char* encode) {
  return std::string("python3 -c \"import sys; d = open('in.txt', 'rb').read(); "
                     "open('out.txt', 'wb').write(d.decode('") +
         decode + "').encode('" + encode + "'))\"";
}

std::string vim_reading(const char* encoding) {
  return std::string("vim -u NONE -N -es -i NONE --cmd 'set encoding=utf-8' -c 'e! ++enc=") + encoding +
         " in.txt' -c 'set fenc=utf-8' -c 'w! out.txt' -c 'qa!' </dev/null >/dev/null 2>&1";
}

std::vector<Converter> converters() {
  std::vector<Converter> all;
  for (const char* set : {"SJIS", "SHIFT_JIS", "CP932", "EUC-JP", "EUC-JP-MS"}) {
    std::string name = set;
    all.push_back({set, true, "iconv", "iconv -f " + name + " -t UTF-8 in.txt > out.txt"});
    all.push_back({set, false, "iconv", "iconv -f UTF-8 -t " + name + " in.txt > out.txt"});
    all.push_back({set, false, "iconv",
                   "iconv -f UTF-8 -t " + name + " in.txt > mid.txt && iconv -f " + name +
                       " -t UTF-8 mid.txt > out.txt"});
  }
  all.push_back({"UTF-16", false, "iconv", "iconv -f UTF-8 -t UTF-16 in.txt > out.txt"});
  for (const char* options : {"-w", "-x -w", "--ic=CP932 -w", "-S -w"}) {
    all.push_back({options, true, "nkf", std::string("nkf ") + options + " in.txt > out.txt"});
  }
  all.push_back({"-s", false, "nkf", "nkf -s in.txt > out.txt"});
  all.push_back({"-x -s", false, "nkf", "nkf -x -s in.txt > out.txt"});
  for (const char* codec : {"cp932", "shift_jis", "shift_jis_2004"}) {
    all.push_back({codec, true, "python3", python(codec, "utf-8")});
    all.push_back({codec, false, "python3", python("utf-8", codec)});
  }
  for (const char* encoding : {"sjis", "cp932"}) all.push_back({encoding, true, "vim", vim_reading(encoding)});
  return all;
}

// The words of a refusal that name what a converter did.
bool names_a_fault(const std::string& err) {
  for (const char* words : {"the text was converted on the way", "the check line came back with",
                            "which no dump holds", "a character that has no Shift_JIS form"}) {
    if (err.find(words) != std::string::npos) return true;
  }
  return false;
}

TEST(ConverterMatrix, EveryConvertedDumpLoadsExactOrIsRefused) {
  int loaded = 0;
  int refused = 0;
  for (const NamedList& list : lists()) {
    for (bool shift_jis_dump : {false, true}) {
      const char* locale = shift_jis_dump ? "ja_JP.SJIS" : "C.UTF-8";
      Sandbox source;
      Bytes original = source.write_target(list.spec);
      RunResult dumped = source.run("", in_locale({"--dump"}, locale));
      ASSERT_EQ(dumped.status, 0) << dumped.err;
      std::string edited = with_nickname(dumped.out, "JIRO");
      fs::path base = source.work().parent_path();
      write_file(base / "edited.txt", edited);
      // What the change alone makes of kx.exe.
      Sandbox reference;
      reference.write_target(list.spec);
      RunResult plain = reference.run("", in_locale({"--load", (base / "edited.txt").string()}, "C.UTF-8"));
      ASSERT_EQ(plain.status, 0) << plain.err;
      ASSERT_NE(reference.target(), original);
      for (const Converter& converter : converters()) {
        if (converter.for_shift_jis_dump != shift_jis_dump) continue;
        std::string row = std::string(list.name) + (shift_jis_dump ? ", Shift_JIS dump, " : ", UTF-8 dump, ") +
                          converter.tool + " " + converter.name;
        if (!tool_found(converter.tool)) {
          ADD_FAILURE() << row << ": " << converter.tool << " is not installed (scripts/setup.sh installs it)";
          continue;
        }
        write_file(base / "in.txt", edited);
        fs::remove(base / "out.txt");
        // A converter that refuses the text leaves the user nothing to load.
        if (!shell("cd '" + base.string() + "' && { " + converter.command + "; } 2>/dev/null")) continue;
        Sandbox sandbox;
        sandbox.write_target(list.spec);
        RunResult result = sandbox.run("", in_locale({"--load", (base / "out.txt").string()}, "C.UTF-8"));
        if (result.status == 0) {
          ++loaded;
          EXPECT_EQ(sandbox.target(), reference.target()) << row << ": other bytes with status 0\n" << result.err;
        } else {
          ++refused;
          EXPECT_EQ(result.status, 2) << row << "\n" << result.err;
          EXPECT_EQ(sandbox.target(), original) << row << ": written, though refused";
          EXPECT_TRUE(names_a_fault(result.err)) << row << "\n" << result.err;
        }
      }
    }
  }
  // Both outcomes occur, so neither check is empty.
  EXPECT_GT(loaded, 10);
  EXPECT_GT(refused, 10);
}

}  // namespace
