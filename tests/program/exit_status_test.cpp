// The exit statuses are told in the README, in both manual pages, in both
// halves of the Windows README.txt, and in one line each by --help. The
// tables say the same for every status, word for word where they are written
// out, so that none drifts from the others; the help's lines carry the same
// cases.
#include <map>
#include <sstream>

#include "program/program_test.h"

#ifndef TAMIRO_DOC
#error "TAMIRO_DOC names the folder of the manual pages"
#endif

namespace {

// What follows `heading` up to the next line that starts with `end`.
std::string section(const std::string& text, const std::string& heading, const std::string& end) {
  std::size_t at = text.find(heading);
  if (at == std::string::npos) return {};
  std::size_t body = text.find('\n', at) + 1;
  std::size_t stop = text.find("\n" + end, body);
  return text.substr(body, stop == std::string::npos ? std::string::npos : stop - body + 1);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void erase_all(std::string& text, const std::string& what) {
  for (std::size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
}

// Each status (-1: the sentence on a signal) and what the document says of it.
using Table = std::map<int, std::string>;

// A manual page's entries: .TP, then .B N, then the text up to the next
// request; the sentence after .PP is the one on a signal. Font requests are
// taken as the words they set, as a reader sees them.
Table man_table(const std::string& page, const std::string& heading, const std::string& joint) {
  Table table;
  int status = -2;
  for (const std::string& line : lines_of(section(page, heading, ".SH"))) {
    if (line == ".TP") continue;
    if (line == ".PP") {
      status = -1;
      continue;
    }
    if (status != -1 && line.starts_with(".B ") && line.size() == 4 && std::isdigit(line[3])) {
      status = line[3] - '0';
      continue;
    }
    std::string words = line;
    if (words.starts_with(".BR ") || words.starts_with(".RB ")) {
      words = words.substr(4);
      erase_all(words, " ");
    } else if (words.starts_with(".B ") || words.starts_with(".I ")) {
      words = words.substr(3);
    }
    erase_all(words, "\\");
    std::string& entry = table[status];
    entry += (entry.empty() ? "" : joint) + words;
  }
  return table;
}

// The README's rows, | N | text |, and the first sentence after them.
Table readme_table(const std::string& readme) {
  Table table;
  for (std::string line : lines_of(section(readme, "## Exit status", "## "))) {
    erase_all(line, "`");
    if (line.starts_with("| ") && std::isdigit(line[2])) {
      table[line[2] - '0'] = line.substr(6, line.size() - 8);
    } else if (line.starts_with("If a signal ends --edit")) {
      table[-1] = line + " ";
    } else if (table.contains(-1) && table[-1].find(". ") == std::string::npos && !line.empty()) {
      table[-1] += line + " ";
    }
  }
  if (table.contains(-1)) table[-1] = table[-1].substr(0, table[-1].find(". ") + 1);
  return table;
}

// README.txt's entries, and the help's: "  N  text", continued by lines
// indented five columns, and the last line on a signal; Japanese lines join
// without a space.
Table plain_table(const std::string& text, const std::string& heading, const std::string& joint) {
  Table table;
  int status = -2;
  for (const std::string& line : lines_of(section(text, heading, "\n"))) {
    if (line.size() > 3 && line.starts_with("  ") && std::isdigit(line[2])) {
      status = line[2] - '0';
      table[status] = line.substr(5);
    } else if (line.starts_with("     ")) {
      table[status] += joint + line.substr(5);
    } else if (line.starts_with("  ")) {
      table[-1] = line.substr(2);
    }
  }
  return table;
}

std::string windows_readme() { return read_text(TAMIRO_WINDOWS_README); }

// --help in a locale's language; its exit statuses are the same on both hosts.
std::string help_in(const char* locale) {
  Sandbox sandbox;
  RunOptions options;
  options.arguments = {"--help"};
  options.environment = {locale};
  return sandbox.run("", options).out;
}

// README.txt leaves out what cannot happen on Windows: a terminal without
// a converter, and a set-id bit or a capability lost in a rewrite in place.
Table on_windows(Table table, const std::vector<std::pair<int, std::string>>& posix_only) {
  for (const auto& [status, clause] : posix_only) erase_all(table[status], clause);
  return table;
}
const std::vector<std::pair<int, std::string>> posix_only_english = {
    {1, ", or when the terminal's character set has no converter on this system"},
    {3, ", or when the file was rewritten in place but a set-id bit or a capability could not be set again"}};
const std::vector<std::pair<int, std::string>> posix_only_japanese = {
    {1, "、または端末の文字コードを変換する機能がシステムにないとき"},
    {3, "や、その場で書き換えたファイルの setuid/setgid ビットやケーパビリティを戻せなかったとき"}};

TEST(ExitStatus, TheWrittenOutTablesAreTheSame) {
  std::string english_page = read_text(std::string(TAMIRO_DOC) + "/tamiro.1.in");
  std::string japanese_page = read_text(std::string(TAMIRO_DOC) + "/ja/tamiro.1.in");
  Table english = man_table(english_page, ".SH EXIT STATUS", " ");
  ASSERT_EQ(english.size(), 5u) << "0 to 3 and the signal";
  EXPECT_EQ(readme_table(read_text(TAMIRO_README)), english);
  EXPECT_EQ(plain_table(windows_readme(), "Exit status:", " "), on_windows(english, posix_only_english));
  Table japanese = man_table(japanese_page, ".SH 終了ステータス", "");
  ASSERT_EQ(japanese.size(), 5u) << "0 to 3 and the signal";
  EXPECT_EQ(plain_table(windows_readme(), "終了ステータス\n---", ""), on_windows(japanese, posix_only_japanese));
}

// Words of each case that every table, the help's lines too, names under
// its status.
struct Case {
  int status;
  const char* english;
  const char* japanese;
};
const Case cases[] = {
    {0, "done", "完了"},           {0, "cancelled", "取りやめ"},   {1, "kx.exe", "kx.exe"},
    {1, "input", "入力"},      {1, "save", "保存"},            {1, "editor", "エディター"},
    {2, "command line", "コマンドライン"}, {2, "text", "テキスト"}, {2, "nothing", "何も"},
    {3, "output", "出力"},         {3, "confirm", "確認"},         {3, "capability", "setuid/setgid"},
    {1, "converter", "変換"},          {-1, "signal", "シグナル"},
};

TEST(ExitStatus, EveryTableAndTheHelpNameTheSameCases) {
  std::string english_page = read_text(std::string(TAMIRO_DOC) + "/tamiro.1.in");
  std::string japanese_page = read_text(std::string(TAMIRO_DOC) + "/ja/tamiro.1.in");
  std::vector<std::pair<const char*, Table>> english = {
      {"man", man_table(english_page, ".SH EXIT STATUS", " ")},
      {"help", plain_table(help_in("LC_ALL=C.UTF-8"), "Exit status:", " ")}};
  std::vector<std::pair<const char*, Table>> japanese = {
      {"ja man", man_table(japanese_page, ".SH 終了ステータス", "")},
      {"ja help", plain_table(help_in("LC_ALL=ja_JP.UTF-8"), "終了ステータス:", "")}};
  for (const Case& c : cases) {
    for (auto& [name, table] : english) {
      EXPECT_NE(table[c.status].find(c.english), std::string::npos) << name << " " << c.status << " " << c.english;
    }
    for (auto& [name, table] : japanese) {
      EXPECT_NE(table[c.status].find(c.japanese), std::string::npos) << name << " " << c.status << " " << c.japanese;
    }
  }
}

}  // namespace
