// All texts of the program. The literals are UTF-8 here; each one with a
// character beyond ASCII is written "…"_sjis, which our codec makes Shift_JIS
// while this file is compiled, so the program holds and writes them as
// Shift_JIS on every compiler. Keep only the texts here, and the functions
// that fill numbers and names into them. A format is plain ASCII, written
// where it is used, so that the compiler checks the arguments against it; a
// text around a number or a name is joined to the formatted piece.
#include "console/messages.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <initializer_list>

#include "console/fault_words.h"
#include "console/fitted_lines.h"
#include "shift_jis/literal.h"

namespace {
// printf-style formatting, on the Shift_JIS bytes: widths and precisions
// count bytes, which is what the Shift_JIS layouts want.
__attribute__((format(printf, 1, 2))) std::string format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  char text[256];  // every filled-in text is far shorter; names and paths come at a mark
  int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (length < 0) return {};
  return std::string(text, std::min(static_cast<std::size_t>(length), sizeof text - 1));
}

int length_of(std::string_view text) { return static_cast<int>(text.size()); }
// Through to_chars: the texts a session shows take no printf at all.
std::string number(int value) {
  char digits[12];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// A text's pieces, the formatted ones among them, in order.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string whole;
  for (std::string_view piece : pieces) whole += piece;
  return whole;
}
}  // namespace

namespace text {

const char* const banner[] = {
    "ＴＡＭＩＲＯ　ＶＥＲ１．０１\t\n"_sjis,
    "\t\t\ttamiro: a configuration editor for today's consoles\n",
    "\t\t\tfor\tKX.EXE (VER3.XX)\n",
    "\n",
    "",
};

const char* const command_prompt = "(l,i,d,o,n,e,q,?)->";
const char* const input_error = "入力時にエラーが検出されました。\n"_sjis;
const char* const command_cancelled = "コマンドを取りやめました。\n"_sjis;
const char* const blank_line = "\n";

const char* const help[] = {
    "l[番号]\t指定した番号からの定義名一覧を表示します。\n"_sjis,
    "\t\t番号が指定されなければ最初から表示します。\n"_sjis,
    "i[番号]\t指定した番号のフィールドにファイル名定義を挿入します。\n"_sjis,
    "d[番号]\t指定した番号のフィールドを削除します。\n"_sjis,
    "o[番号]\t指定した番号のフィールドを書き換えます。\n"_sjis,
    "n\t\tニックネームを変更します。\n"_sjis,
    "e\t\tＫＸ．ＥＸＥを書き戻して終了します。\n"_sjis,
    "q\t\t中断します。\n"_sjis,
    "",
};

const char* const yes_echo = "y\n";
const char* const no_echo = "n\n";
const char* const confirm = "よろしいですか？ (Y/N):"_sjis;
const char* const quit_notice = "中断します。\n"_sjis;
const char* const write_back_notice = "新しいＫＸを書き込んで終了します。\n"_sjis;

const char* const target_open_failed = "ＫＸ．ＥＸＥのオープンに失敗しました。\n"_sjis;
const char* const target_size_abnormal = "ＫＸのサイズが異常です。\n"_sjis;
const char* const out_of_memory = "充分なメモリがありません。\n"_sjis;
const char* const target_read_failed = "ＫＸの読み込みに失敗しました。\n"_sjis;

const char* const save_open_failed = "ＫＸのオープンに失敗しました。\n"_sjis;
const char* const save_write_failed = "ＫＸの書き出しに失敗しました。\n"_sjis;
const char* const target_changed = "起動後にＫＸ．ＥＸＥがほかのプログラムで変更されました。書き込みを中止します。\n"_sjis;
const char* const target_changed_hint = "\t\tいったん q で中断し、tamiro を起動し直してください。\n"_sjis;
const char* const target_changed_during_save =
    "保存中にＫＸ．ＥＸＥがほかのプログラムで変更されました。書き込みを中止します。\n"_sjis;
const char* const retry_hint = "\t\tファイルの内容は変更されていないため、e でもう一度保存できます。\n"_sjis;
const char* const others_file_moved =
    "ＫＸ．ＥＸＥは新しい内容になりましたが、保存中に置かれたほかの\n"
    "\t\tプログラムのファイルを元の名前に戻せませんでした。\n"_sjis;
const char* const old_copy_left = "保存前のＫＸ．ＥＸＥを削除できませんでした。\n"_sjis;
const char* const saved_without_lock = "ロックを使えないファイルシステムのため、ロックせずに保存しました。\n"_sjis;
const char* const saved_privileges_lost =
    "ＫＸ．ＥＸＥを書き換えましたが、書き込みで解除された権限を戻せませんでした。\n"_sjis;

namespace {
// A file's time as the user's clock shows it, to the minute.
std::string local_minute(std::int64_t seconds) {
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm* local = std::localtime(&time);
  char text[32];
  if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local) == 0) return "?";
  return text;
}
}  // namespace

std::string leftover_line(const Leftover& leftover) {
  return joined({"保存途中の一時ファイルがあります（"_sjis, format("%lld", static_cast<long long>(leftover.size)),
                 " バイト、"_sjis, local_minute(leftover.modified), "）。\n"_sjis});
}
std::string leftover_removal(std::string_view shown_command) {
  return dialogue_line("\t\t不要なら削除してください："_sjis, shown_command);
}
std::string leftover_removal_more(std::string_view shown_command) { return "\t\t" + std::string(shown_command) + "\n"; }
std::string leftover_holds_line(LeftoverHolds holds, std::string_view shown_path) {
  switch (holds) {
    case LeftoverHolds::new_image:
      return dialogue_line("\t\t保存しようとした新しい内容です："_sjis, shown_path);
    case LeftoverHolds::old_image:
      return dialogue_line("\t\t保存前の内容です："_sjis, shown_path);
    case LeftoverHolds::replace_own:
      return dialogue_line("\t\tWine が残したファイルで、保存前の内容のことがあります："_sjis, shown_path);
    case LeftoverHolds::unknown:
      break;
  }
  return {};
}
std::string leftover_restore(std::string_view shown_command) {
  return dialogue_line("\t\tkx.exe に戻すには："_sjis, shown_command);
}
std::string leftover_restore_more(std::string_view shown_command) { return leftover_removal_more(shown_command); }

std::string others_file_line(std::string_view shown_path) {
  return dialogue_line("\t\tそのファイルの現在の名前："_sjis, shown_path);
}

std::string lost_privileges_line(const LostPrivileges& lost) {
  std::string line = "\t\t戻せなかった権限："_sjis;
  const char* separator = "";
  for (auto [gone, name] : {std::pair{lost.set_user_id, "setuid ビット"_sjis},
                            std::pair{lost.set_group_id, "setgid ビット"_sjis},
                            std::pair{lost.capability, "ケーパビリティ"_sjis}}) {
    if (!gone) continue;
    line = line + separator + name;
    separator = "、"_sjis;
  }
  return line + "\n";
}
const char* const script_has_bom =
    "標準入力の先頭に UTF-8 の BOM があるため、入力を読み込みません。\n"
    "\t\tスクリプトは Shift_JIS で保存してください。\n"_sjis;
const char* const save_unconfirmed =
    "ＫＸ．ＥＸＥを書き換えましたが、ディスクへの書き込みを確認できませんでした。\n"
    "\t\tクラッシュや電源断、アンマウントで失われるおそれがあります。\n"_sjis;

namespace {
// A reason on a line of its own under a message's file line, as the
// dialogue says it after a load and after a save.
std::string reason_line(std::string_view words) {
  return words.empty() ? std::string() : "\t\t理由："_sjis + std::string(words) + "。\n"_sjis;
}
}  // namespace

std::string save_reason(FileFault fault) { return reason_line(fault_words(fault, ReasonVoice::dialogue)); }

std::string lock_holder_line(long process) {
  return joined({"\t\tロックしているプロセス：ID "_sjis, format("%ld", process), "\n"});
}

const char* const no_signature = "Error:ID\tＫＸ．ＥＸＥが異常です。\n"_sjis;
const char* const no_end_marker = "Error:ID2\tＫＸ．ＥＸＥが異常です。\n"_sjis;
std::string layout_offsets(const LocatedBlock& located) {
  return format("\n\t%x\t%x\n", static_cast<unsigned>(located.marker_found_at),
                static_cast<unsigned>(located.marker_expected_at) & 0xFFFFu);
}
const char* const layout_internal = "Internal rror\tＫＸの内部が異常です。\n"_sjis;
const char* const layout_exepack = "\t\tＥＸＥＰＡＣＫをかけたＫＸは使用できません。\n"_sjis;
const char* const version_wrong = "Error:Ver\tＫＸ．ＥＸＥのバージョンが違います。\n"_sjis;
const char* const version_hint = "\t\tＫＸ．ＥＸＥ　Ｖｅｒ３．ｘｘ　に使用してください。\n"_sjis;
const char* const count_abnormal = "Error:Count\tＫＸ．ＥＸＥの定義数が異常です。\n"_sjis;

const char* const invalid_number = "指定された番号が無効です。\n"_sjis;
std::string capacity_line(int capacity) { return joined({number(capacity), " 個の定義が可能です。\n"_sjis}); }
std::string count_line(int count) { return joined({"現在 "_sjis, number(count), " 個が定義済みです。\n"_sjis}); }
const char* const conference_prompt = "会議名を入力してください。\n:"_sjis;
std::string conference_too_long(int most) { return joined({"会議名が長すぎます。最大 "_sjis, number(most), " にしてください。\n"_sjis}); }
const char* const file_prompt = "ファイル名を入力してください。\n:"_sjis;
std::string file_too_long(int most) { return joined({"ファイル名が長すぎます。最大 "_sjis, number(most), " にしてください。\n"_sjis}); }
const char* const definition_confirm = "これでよいですか？\n"_sjis;
std::string definition_conference(std::string_view name) {
  return joined({"会議名　　："_sjis, name, "\n"});
}
std::string definition_file(std::string_view name) {
  return joined({"ファイル名："_sjis, name, "\n"});
}
const char* const yes_no_prompt = "(Y/N):";
const char* const list_full = "書き込むスペースがありません。\n"_sjis;
const char* const list_full_hint = "不必要なものを削除してください。\n"_sjis;
const char* const delete_heading = "フィールド\n"_sjis;
const char* const delete_trailer = "を削除します。\n"_sjis;

const char* const nickname_prompt = "あなたのニックネームを入力してください。\n"_sjis;
const char* const nickname_limit_prompt = "\t（ＭＩＸのものと同様８字までです。）\n:"_sjis;
const char* const nickname_too_long = "長すぎます。\n:"_sjis;
std::string nickname_confirm(std::string_view nickname) {
  return joined({nickname, " : これでよろしいですか？ (Y/N):"_sjis});
}

// The usage in parts, for the host: where the hosts differ (directory or
// folder, the text's encoding, the editor), each has its own lines.
constexpr const char* usage_english_synopsis[] = {
    "Usage: tamiro [-h | --help | --version | --dump | --load FILE | --edit]\n",
    "              [--] [PATH]\n",
    "",
};
constexpr const char* usage_english_head[] = {
    "Edits the configuration block inside kx.exe: the nickname and the list of\n",
    "conference and file names. PATH is kx.exe itself, a file of another name,\n",
    "",
};
constexpr const char* usage_english_place_posix[] = {
    "or the directory that holds kx.exe; without PATH, kx.exe in the current\n",
    "directory. A name in capitals, such as KX.EXE, is found too. Nothing is\n",
    "",
};
constexpr const char* usage_english_place_windows[] = {
    "or the folder that holds kx.exe; without PATH, kx.exe in the current\n",
    "folder. A name in capitals, such as KX.EXE, is found too. Nothing is\n",
    "",
};
constexpr const char* usage_english_commands[] = {
    "written until you type e and answer the confirmation with Y.\n",
    "\n",
    "Commands at the prompt (l,i,d,o,n,e,q,?)->; numbers count from 0, and a\n",
    "missing number means 0:\n",
    "  l[n]  list the definitions from number n on\n",
    "  i[n]  insert a definition before number n\n",
    "  d[n]  delete definition n\n",
    "  o[n]  overwrite definition n\n",
    "  n     change the nickname\n",
    "  e     write kx.exe back and exit\n",
    "  q     quit without writing\n",
    "  ?     show the commands\n",
    "\n",
    "",
};
constexpr const char* usage_english_options[] = {
    "Options:\n",
    "  -h, --help   print this usage and exit\n",
    "  --version    print the version, the copyright and the licence, and exit\n",
    "  --           end the options, for a path that starts with -\n",
    "A long option may be cut to a prefix that no other option starts with, and\n",
    "--load FILE may be written --load=FILE.\n",
    "\n",
    "",
};
constexpr const char* usage_english_text_posix[] = {
    "The list as text, in UTF-8 (or Shift_JIS under a Shift_JIS locale):\n",
    "  --dump       print the nickname and the definitions, one per line\n",
    "  --load FILE  check a text as a whole and save it (- for standard input)\n",
    "  --edit       edit the text in $VISUAL or $EDITOR, then check and save it\n",
    "",
};
constexpr const char* usage_english_text_windows[] = {
    "The list as text, in UTF-8:\n",
    "  --dump       print the nickname and the definitions, one per line\n",
    "  --load FILE  check a text as a whole and save it (- for standard input)\n",
    "  --edit       edit the text in %VISUAL%, %EDITOR% or Notepad, then save it\n",
    "",
};
constexpr const char* usage_english_status[] = {
    "\n",
    "Exit status:\n",
    "  0  done; in the list modes also when nothing changes, or when cancelled\n",
    "  1  kx.exe not loaded; input ended; a save failed or refused; editor failed;\n",
    "     no converter for the terminal's character set\n",
    "  2  a command line or a text tamiro does not take; nothing is written\n",
    "  3  done, but some output was lost or the disk did not confirm the save,\n",
    "     or a set-id bit or a capability was lost in a rewrite in place\n",
    "  If a signal ends --edit, tamiro ends by the same signal.\n",
    "\n",
    "",
};
constexpr const char* usage_english_manual = "For details, see man tamiro.\n";
constexpr const char* usage_english_readme = "For details, see README.txt beside tamiro.exe.\n";

constexpr const char* usage_japanese_synopsis[] = {
    "使い方: tamiro [-h | --help | --version | --dump | --load ファイル | --edit]\n"_sjis,
    "               [--] [パス]\n"_sjis,
    "",
};
constexpr const char* usage_japanese_head[] = {
    "kx.exe の中の設定ブロック（ニックネームと、会議名とファイル名の\n"_sjis,
    "定義一覧）を編集します。パスには kx.exe そのもの、別の名前のファイル、\n"_sjis,
    "",
};
constexpr const char* usage_japanese_place_posix[] = {
    "または kx.exe のあるディレクトリを指定できます。パスを省略すると、\n"_sjis,
    "カレントディレクトリの kx.exe を使います。kx.exe がなければ、\n"_sjis,
    "",
};
constexpr const char* usage_japanese_place_windows[] = {
    "または kx.exe のあるフォルダーを指定できます。パスを省略すると、\n"_sjis,
    "カレントフォルダーの kx.exe を使います。kx.exe がなければ、\n"_sjis,
    "",
};
constexpr const char* usage_japanese_commands[] = {
    "大文字と小文字だけが異なる名前（KX.EXE など）のファイルを対象にします。\n"_sjis,
    "e を入力して確認に Y で答えるまで、ファイルには何も書き込みません。\n"_sjis,
    "\n",
    "プロンプト (l,i,d,o,n,e,q,?)-> で使えるコマンド（番号は 0 から。省略時は 0）:\n"_sjis,
    "  l[番号]  指定した番号からの定義一覧を表示します。\n"_sjis,
    "  i[番号]  指定した番号の前に定義を挿入します。\n"_sjis,
    "  d[番号]  指定した番号の定義を削除します。\n"_sjis,
    "  o[番号]  指定した番号の定義を書き換えます。\n"_sjis,
    "  n        ニックネームを変更します。\n"_sjis,
    "  e        kx.exe を書き戻して終了します。\n"_sjis,
    "  q        書き込まずに中断します。\n"_sjis,
    "  ?        コマンドの一覧を表示します。\n"_sjis,
    "\n",
    "",
};
constexpr const char* usage_japanese_options[] = {
    "オプション:\n"_sjis,
    "  -h, --help      この使い方を表示して終了します。\n"_sjis,
    "  --version       バージョン、著作権、ライセンスを表示して終了します。\n"_sjis,
    "  --              これ以降の引数をパスとして扱います。\n"_sjis,
    "長いオプションは、ほかのオプションと区別できる範囲で後ろを省略できます。\n"_sjis,
    "--load ファイル は --load=ファイル とも指定できます。\n"_sjis,
    "\n",
    "",
};
constexpr const char* usage_japanese_text_posix[] = {
    "テキスト形式での入出力（UTF-8。Shift_JIS のロケールでは Shift_JIS）:\n"_sjis,
    "  --dump          ニックネームと定義を一行に一つずつ標準出力に書き出します。\n"_sjis,
    "  --load ファイル テキスト全体を検査してから保存します（- は標準入力）。\n"_sjis,
    "  --edit          $VISUAL か $EDITOR で編集し、検査してから保存します。\n"_sjis,
    "",
};
constexpr const char* usage_japanese_text_windows[] = {
    "テキスト形式での入出力（UTF-8）:\n"_sjis,
    "  --dump          ニックネームと定義を一行に一つずつ標準出力に書き出します。\n"_sjis,
    "  --load ファイル テキスト全体を検査してから保存します（- は標準入力）。\n"_sjis,
    "  --edit          %VISUAL%、%EDITOR% かメモ帳で編集し、検査して保存します。\n"_sjis,
    "",
};
constexpr const char* usage_japanese_status[] = {
    "\n",
    "終了ステータス:\n"_sjis,
    "  0  完了（テキスト形式では、変更がないときや取りやめたときも）\n"_sjis,
    "  1  kx.exe を読み込めない、入力が終わった、保存に失敗した、\n"_sjis,
    "     エディターが異常終了した、端末の文字コードを変換できない\n"_sjis,
    "  2  コマンドラインかテキストの誤り（何も書き込みません）\n"_sjis,
    "  3  完了。ただし出力の一部を書き込めなかった、ディスクへの保存を確認できない、\n"_sjis,
    "     または、その場での書き換えで setuid/setgid ビットなどを戻せなかった\n"_sjis,
    "  --edit がシグナルで中断されたときは、同じシグナルで終了します。\n"_sjis,
    "\n",
    "",
};
constexpr const char* usage_japanese_manual = "詳しくは man tamiro を参照してください。\n"_sjis;
constexpr const char* usage_japanese_readme = "詳しくは tamiro.exe と同じフォルダーの README.txt を参照してください。\n"_sjis;

namespace {
// The usage's parts in one language: where the hosts differ, each has its own.
struct UsageParts {
  const char* const* synopsis;
  const char* const* head;
  const char* const* place_posix;
  const char* const* place_windows;
  const char* const* commands;
  const char* const* options;
  const char* const* text_posix;
  const char* const* text_windows;
  const char* const* status;
  const char* manual;
  const char* readme;
};

constexpr UsageParts usage_english = {
    usage_english_synopsis,   usage_english_head,       usage_english_place_posix, usage_english_place_windows,
    usage_english_commands,   usage_english_options,    usage_english_text_posix,  usage_english_text_windows,
    usage_english_status,     usage_english_manual,      usage_english_readme};
constexpr UsageParts usage_japanese = {
    usage_japanese_synopsis,  usage_japanese_head,      usage_japanese_place_posix, usage_japanese_place_windows,
    usage_japanese_commands,  usage_japanese_options,   usage_japanese_text_posix,  usage_japanese_text_windows,
    usage_japanese_status,    usage_japanese_manual,      usage_japanese_readme};

// A part's lines up to its empty one.
std::string lines_of(const char* const* part) {
  std::string lines;
  for (const char* const* line = part; **line != '\0'; ++line) lines += *line;
  return lines;
}

// Each part printed line by line up to its empty one, then where to read more.
std::string usage_for(const UsageParts& parts, bool windows) {
  std::string whole;
  for (const char* const* part : {parts.synopsis, parts.head, windows ? parts.place_windows : parts.place_posix, parts.commands,
                                  parts.options, windows ? parts.text_windows : parts.text_posix, parts.status}) {
    whole += lines_of(part);
  }
  return whole + (windows ? parts.readme : parts.manual);
}
}  // namespace

OwnText usage(bool windows) { return {usage_for(usage_english, windows), usage_for(usage_japanese, windows)}; }
OwnText usage_synopsis() {
  return {lines_of(usage_english_synopsis) + "Try 'tamiro --help' for more information.\n",
          lines_of(usage_japanese_synopsis) + "詳しくは tamiro --help を参照してください。\n"_sjis};
}

// As the GNU coding standards give it: the name and version, the copyright,
// the licence and that there is no warranty. In English everywhere, as the
// licence itself is.
std::string version_lines(std::string_view version) {
  return joined({"tamiro ", version,
                 "\n"
                 "Copyright (C) 2026 the tamiro authors\n"
                 "License MIT: <https://opensource.org/license/mit>.\n"
                 "This is free software: you are free to change and redistribute it.\n"
                 "There is NO WARRANTY, to the extent permitted by law.\n"});
}

OwnText unknown_option() { return {"tamiro: unknown option: \x01\n", "tamiro: 不明なオプションです: \x01\n"_sjis}; }
OwnText ambiguous_option() {
  return {"tamiro: ambiguous option: \x01\n", "tamiro: 複数のオプションに当てはまります: \x01\n"_sjis};
}
OwnText value_not_taken() {
  return {"tamiro: \x01 takes no value\n", "tamiro: \x01 には値を指定できません。\n"_sjis};
}
OwnText option_after_path() {
  return {"tamiro: options come before the path\n", "tamiro: オプションはパスより前に指定してください。\n"_sjis};
}
OwnText second_path() { return {"tamiro: only one path may be given\n", "tamiro: パスは一つだけ指定できます。\n"_sjis}; }
OwnText two_requests() {
  return {"tamiro: only one of --help, --version, --dump, --load and --edit may be given\n",
          "tamiro: --help、--version、--dump、--load、--edit は一つだけ指定してください。\n"_sjis};
}
OwnText no_file() {
  return {"tamiro: --load needs a file, or - for standard input\n",
          "tamiro: --load にはファイル（標準入力なら -）を指定してください。\n"_sjis};
}
OwnText dash_path() {
  return {"tamiro: - is not a path; write ./- for a file named -\n",
          "tamiro: 「-」はパスとして使えません。\n"
          "「-」という名前のファイルは ./- と指定してください。\n"_sjis};
}


// The list modes.
namespace {
constexpr std::size_t invalid_encoding = 0;
constexpr std::size_t too_many_definitions = 11;
constexpr const char* list_problems_english[list_problem_count] = {
    nullptr,  // invalid_encoding
    "unknown keyword: a line starts with nickname or definition",
    "a field is missing",
    "one field too many",
    "fields are separated by spaces: use one tab",
    "no nickname line",
    "a second nickname line",
    "the nickname is empty",
    "the nickname is longer than 8 bytes",
    "the conference name is longer than 30 bytes",
    "the file name is longer than 12 bytes",
    nullptr,  // too_many_definitions
    "a character that has no Shift_JIS form",
    "a bad escape: use \\\\, \\t, \\n, \\r, \\s, \\e or \\xHH",
    "\\x00 would end the field",
    "a control character in a field: use an escape",
#ifdef _WIN32
    "the text was converted on the way, and its check line no longer reads\n"
    "  漢字かなカナ; dump it again with cmd /c \"tamiro --dump > list.txt\",\n"
    "  or in PowerShell after\n"
    "  [Console]::OutputEncoding = [Text.Encoding]::UTF8, or edit it with --edit"_sjis,
#else
    "the text was converted on the way, and its check line no longer reads\n"
    "  漢字かなカナ; dump it again with tamiro --dump > list.txt, convert it\n"
    "  back to the encoding it names with iconv, or edit it with --edit"_sjis,
#endif
    "bytes that are not valid UTF-8; a text in Shift_JIS says so\n"
    "  on its first line:\n"
    "  # tamiro: encoding Shift_JIS",
    "a space at either end of a field: remove it, or write it as \\s",
    "the nickname line is written wrongly: nickname, one tab, then the nickname",
    "the text looks like UTF-16 without a BOM: save it as UTF-8, or as UTF-16\n"
    "  with a BOM",
    "the text looks like UTF-32: save it as UTF-8",
    "the check line came back with \\ as U+00A5, the yen sign: the text was\n"
    "  converted with a Shift_JIS table that is not code page 932, which reads\n"
    "  every escape as text. Load the Shift_JIS file itself, which tamiro\n"
    "  reads, or convert that file again with iconv -f CP932 (or\n"
    "  nkf -x --ic=CP932)",
    "the check line came back with ~ as U+203E, the overline: the text was\n"
    "  converted with a Shift_JIS table that is not code page 932. Load the\n"
    "  Shift_JIS file itself, which tamiro reads, or convert that file again\n"
    "  with iconv -f CP932 (or nkf -x --ic=CP932)",
    "the check line came back with \\ as U+00A5, the yen sign, and ~ as U+203E,\n"
    "  the overline: the text was converted with a Shift_JIS table that is not\n"
    "  code page 932, which reads every escape as text. Load the Shift_JIS file\n"
    "  itself, which tamiro reads, or convert that file again with\n"
    "  iconv -f CP932 (or nkf -x --ic=CP932)",
    "the check line came back with its half-width kana ｶﾅ full-width: the\n"
    "  text's half-width kana were made full-width on the way. Load the\n"
    "  Shift_JIS file itself, which tamiro reads, or convert that file again\n"
    "  with iconv -f CP932 (or nkf -x --ic=CP932)"_sjis,
    "U+00A5, the yen sign, which no dump holds: a Shift_JIS table that is not\n"
    "  code page 932 made it of a backslash, or a Mac's yen key typed it. Write\n"
    "  a backslash as \\\\ (on a Mac, Option with the yen key types \\)",
    "U+203E, the overline, which no dump holds: a Shift_JIS table that is not\n"
    "  code page 932 made it of a tilde. Write a tilde as ~",
};
constexpr const char* list_problems_japanese[list_problem_count] = {
    nullptr,  // invalid_encoding
    "不明なキーワードです。行は nickname か definition で始めてください。"_sjis,
    "フィールドが足りません。"_sjis,
    "フィールドが多すぎます。"_sjis,
    "フィールドがスペースで区切られています。タブ一つで区切ってください。"_sjis,
    "nickname の行がありません。"_sjis,
    "nickname の行が重複しています。"_sjis,
    "ニックネームが空です。"_sjis,
    "ニックネームが 8 バイトを超えています。"_sjis,
    "会議名が 30 バイトを超えています。"_sjis,
    "ファイル名が 12 バイトを超えています。"_sjis,
    nullptr,  // too_many_definitions
    "Shift_JIS で表せない文字があります。"_sjis,
    "エスケープが正しくありません。\\\\、\\t、\\n、\\r、\\s、\\e、\\xHH が使えます。"_sjis,
    "\\x00 はフィールドの終端になるため使えません。"_sjis,
    "フィールドに制御文字が含まれています。エスケープで書いてください。"_sjis,
#ifdef _WIN32
    "テキストが別の文字コードに変換されたため、確認行「漢字かなカナ」を\n"
    "  正しく読めません。cmd /c \"tamiro --dump > list.txt\" で書き出し直すか、\n"
    "  PowerShell では先に次のコマンドを実行するか、--edit を使ってください。\n"
    "  [Console]::OutputEncoding = [Text.Encoding]::UTF8"_sjis,
#else
    "テキストが別の文字コードに変換されたため、確認行「漢字かなカナ」を\n"
    "  正しく読めません。tamiro --dump > list.txt で書き出し直すか、\n"
    "  iconv で元の文字コードに戻すか、--edit を使ってください。"_sjis,
#endif
    "UTF-8 として不正なバイト列があります。Shift_JIS のテキストは、1 行目を\n"
    "  次のようにしてください。\n"
    "  # tamiro: encoding Shift_JIS"_sjis,
    "フィールドの先頭か末尾にスペースがあります。\n"
    "  削除するか、\\s と書いてください。"_sjis,
    "nickname の行の書き方が正しくありません。nickname、タブ一つ、\n"
    "  ニックネームの順に書いてください。"_sjis,
    "BOM のない UTF-16 のテキストのようです。UTF-8 か、BOM 付きの UTF-16 で\n"
    "  保存してください。"_sjis,
    "UTF-32 のテキストのようです。UTF-8 で保存してください。"_sjis,
    "確認行の \\ が U+00A5（円記号）に変わっています。コードページ 932 と\n"
    "  異なる Shift_JIS の表で変換されたため、エスケープがすべて文字に\n"
    "  なっています。Shift_JIS のファイルをそのまま読み込むか（tamiro は\n"
    "  そのまま読めます）、そのファイルを iconv -f CP932（または\n"
    "  nkf -x --ic=CP932）で変換し直してください。"_sjis,
    "確認行の ~ が U+203E（オーバーライン）に変わっています。\n"
    "  コードページ 932 と異なる Shift_JIS の表で変換されています。\n"
    "  Shift_JIS のファイルをそのまま読み込むか（tamiro はそのまま読めます）、\n"
    "  そのファイルを iconv -f CP932（または nkf -x --ic=CP932）で\n"
    "  変換し直してください。"_sjis,
    "確認行の \\ が U+00A5（円記号）に、~ が U+203E（オーバーライン）に\n"
    "  変わっています。コードページ 932 と異なる Shift_JIS の表で変換された\n"
    "  ため、エスケープがすべて文字になっています。Shift_JIS のファイルを\n"
    "  そのまま読み込むか（tamiro はそのまま読めます）、そのファイルを\n"
    "  iconv -f CP932（または nkf -x --ic=CP932）で変換し直してください。"_sjis,
    "確認行の半角カナ「ｶﾅ」が全角に変わっています。変換の途中で半角カナが\n"
    "  全角にされています。Shift_JIS のファイルをそのまま読み込むか（tamiro は\n"
    "  そのまま読めます）、そのファイルを iconv -f CP932（または\n"
    "  nkf -x --ic=CP932）で変換し直してください。"_sjis,
    "U+00A5（円記号）があります。ダンプには書かれない文字です。\n"
    "  コードページ 932 と異なる Shift_JIS の表がバックスラッシュを変換したか、\n"
    "  Mac の円記号キーで入力したものです。\n"
    "  バックスラッシュは \\\\ と書いてください（Mac では Option キーを押しながら\n"
    "  円記号キーを押すと \\ を入力できます）。"_sjis,
    "U+203E（オーバーライン）があります。ダンプには書かれない文字です。\n"
    "  コードページ 932 と異なる Shift_JIS の表がチルダを変換したものです。\n"
    "  チルダは ~ と書いてください。"_sjis,
};
}  // namespace

OwnText list_problem(std::size_t index, int capacity, std::string_view encoding) {
  if (index == invalid_encoding) {
    return {format("bytes that are not valid %.*s", length_of(encoding), encoding.data()),
            joined({format("%.*s", length_of(encoding), encoding.data()), " として不正なバイト列があります。"_sjis})};
  }
  if (index == too_many_definitions) {
    return {format("more definitions than the block holds (%d)", capacity),
            joined({"定義の数が上限（"_sjis, number(capacity), " 個）を超えています。"_sjis})};
  }
  return {list_problems_english[index], list_problems_japanese[index]};
}
OwnText read_by_check_line(std::string_view encoding, bool from_standard_input) {
  std::string english = format("tamiro: reading %s as %.*s: its check line reads right\n",
                               from_standard_input ? "standard input" : "\x01", length_of(encoding), encoding.data());
  return {english, joined({from_standard_input ? "tamiro: 標準入力を確認行から "_sjis : "tamiro: \x01 を確認行から "_sjis,
                           format("%.*s", length_of(encoding), encoding.data()),
                           " と判断して読み込みました。\n"_sjis})};
}
OwnText more_problems(int count) {
  return {format("and %d more problems\n", count), joined({"ほかに "_sjis, number(count), " 件の誤りがあります。\n"_sjis})};
}

namespace {
// The own texts' reason for a fault, in both languages; empty where the
// host gave none a user can act on.
OwnText file_reason(FileFault fault) {
  return {std::string(fault_words(fault, ReasonVoice::english)),
          std::string(fault_words(fault, ReasonVoice::japanese))};
}

// A message of the dialogue's, then the path, then the reason's line where
// there is one: as the dialogue words it for a save.
std::string with_path(std::string_view message, const std::string& reason = {}) {
  return std::string(message) + file_line("\x01") + reason;
}
// "MESSAGE: REASON", or the message alone where there is no reason.
std::string english_with_reason(const char* message, FileFault fault) {
  OwnText reason = file_reason(fault);
  return reason.english.empty() ? std::string(message) + "\n" : std::string(message) + ": " + reason.english + "\n";
}
}  // namespace

OwnText output_lost(FileFault fault) {
  std::string reason = file_reason(fault).japanese;
  // The reason as a sentence of its own: both would not fit one line.
  return {english_with_reason("tamiro: done, but some output could not be written", fault),
          "tamiro: 処理は完了しましたが、出力の一部を書き込めませんでした。\n"_sjis +
              (reason.empty() ? std::string() : "tamiro: "_sjis + reason + "。\n"_sjis)};
}

std::string dialogue_line(std::string_view heading, std::string_view shown_name) {
  // The dialogue's lines are Shift_JIS, and a name under its heading is
  // indented as the heading is.
  constexpr LineFit dialogue_fit{"\t\t", true};
  return beside_or_under(heading, "", {shown_name}, dialogue_fit) + "\n";
}
std::string file_line(std::string_view shown_name) { return dialogue_line("\t\tファイル："_sjis, shown_name); }
// The dialogue words a fault one way, whether a load or a save met it.
std::string load_reason(FileFault fault) { return reason_line(fault_words(fault, ReasonVoice::dialogue)); }

OwnText unreadable_file(FileFault fault) {
  std::string reason = file_reason(fault).japanese;
  return {english_with_reason("tamiro: cannot read \x01", fault),
          reason.empty() ? "tamiro: \x01 を読み込めません。\n"_sjis : "tamiro: \x01 を読み込めません（"_sjis + reason + "）。\n"_sjis};
}
OwnText text_too_large() {
  return {"tamiro: \x01 is larger than 1 MiB, far more than any list text\n",
          "tamiro: \x01 は一覧のテキストには大きすぎます（上限 1 MiB）。\n"_sjis};
}
OwnText input_too_large() {
  return {"tamiro: standard input is larger than 1 MiB, far more than any list text\n",
          "tamiro: 標準入力は一覧のテキストには大きすぎます（上限 1 MiB）。\n"_sjis};
}
OwnText list_unchanged() {
  return {"tamiro: nothing to change; kx.exe is left as it is\n",
          "tamiro: 変更がないので、kx.exe には書き込みません。\n"_sjis};
}

OwnText target_unopened(FileFault fault) {
  return {english_with_reason("tamiro: cannot open \x01", fault),
          with_path(target_open_failed, load_reason(fault))};
}
OwnText several_candidates() {
  return {"tamiro: cannot open \x01: several names differ only in case:\n",
          std::string(target_open_failed) + several_candidates_heading};
}
OwnText candidate() { return {"  \x01\n", candidate_line("\x01")}; }
OwnText candidates_way_out() {
  return {"tamiro: give one of the files as the path to open it\n", several_candidates_way_out};
}
OwnText candidates_renamed_way_out() {
  return {"tamiro: a path cannot tell them apart here: rename all but one of them,\n"
          "or move them to another folder\n",
          several_candidates_renamed_way_out};
}
OwnText target_too_large() {
  return {"tamiro: \x01 is over 60000 bytes: not the program tamiro edits\n", with_path(target_size_abnormal)};
}
OwnText no_memory() { return {"tamiro: not enough memory\n", out_of_memory}; }
OwnText target_unread(FileFault fault) {
  return {english_with_reason("tamiro: cannot read \x01", fault),
          with_path(target_read_failed, load_reason(fault))};
}
OwnText block_without_signature() {
  return {"tamiro: \x01: no configuration block (Error:ID); is it kx.exe?\n", with_path(no_signature)};
}
OwnText block_without_end_marker() {
  return {"tamiro: \x01 is damaged: its block has no end (Error:ID2)\n", with_path(no_end_marker)};
}
// In English the two offsets are said in the sentence, labelled; in
// Japanese the dialogue's line of the two comes first, as the dialogue has it.
OwnText block_misplaced(const LocatedBlock& located) {
  return {format("tamiro: \x01 is damaged: its block ends at 0x%X, not 0x%X\n"
                 "tamiro: a kx.exe packed with EXEPACK cannot be used\n",
                 static_cast<unsigned>(located.marker_found_at), static_cast<unsigned>(located.marker_expected_at) & 0xFFFFu),
          layout_offsets(located) + with_path(std::string(layout_internal) + layout_exepack)};
}
OwnText block_of_another_version() {
  return {"tamiro: \x01 is not version 3.xx of kx.exe (Error:Ver)\n",
          with_path(std::string(version_wrong) + version_hint)};
}
OwnText block_count_wrong() {
  return {"tamiro: \x01 is damaged: bad count of definitions (Error:Count)\n",
          with_path(count_abnormal)};
}
OwnText save_unopened(FileFault fault) {
  return {english_with_reason("tamiro: cannot open \x01 to save it", fault),
          with_path(save_open_failed, save_reason(fault))};
}
OwnText save_refused_as_changed() {
  return {"tamiro: \x01 changed after it was loaded; nothing is written\n",
          with_path(target_changed)};
}
OwnText save_refused_as_changed_during_save() {
  return {"tamiro: \x01 changed during the save; nothing is written\n",
          with_path(target_changed_during_save)};
}
OwnText save_went_on_without_lock() {
  return {"tamiro: \x01 is saved without a lock: its file system has none\n", with_path(saved_without_lock)};
}
OwnText save_lost_privileges(const LostPrivileges& lost) {
  std::string english = "tamiro: \x01 is saved, but these could not be restored:\n";
  const char* separator = "";
  for (auto [gone, name] : {std::pair{lost.set_user_id, "the set-user-ID bit"},
                            std::pair{lost.set_group_id, "the set-group-ID bit"},
                            std::pair{lost.capability, "the capability"}}) {
    if (!gone) continue;
    english = english + separator + name;
    separator = ", ";
  }
  return {english + "\n", with_path(saved_privileges_lost, lost_privileges_line(lost))};
}
OwnText leftover_found(const Leftover& leftover) {
  long long size = static_cast<long long>(leftover.size);
  std::string time = local_minute(leftover.modified);
  return {format("tamiro: a save that was cut short left a file (%lld %s, %s);\n"
                 "if it is of no use, remove it with\n"
                 "  \x01\n",
                 size, size == 1 ? "byte" : "bytes", time.c_str()),
          joined({"tamiro: 保存途中の一時ファイルがあります（"_sjis, format("%lld", size), " バイト、"_sjis, time,
                  "）。\n不要なら、次のコマンドで削除してください。\n  \x01\n"_sjis})};
}
OwnText leftover_holding(const Leftover& leftover) {
  long long size = static_cast<long long>(leftover.size);
  std::string time = local_minute(leftover.modified);
  std::string english = format("a file (%lld %s, %s);\n", size, size == 1 ? "byte" : "bytes", time.c_str());
  std::string japanese = joined({"ファイルがあります（"_sjis, format("%lld", size), " バイト、"_sjis, time, "）。\n"_sjis});
  switch (leftover.holds) {
    case LeftoverHolds::new_image:
      return {"tamiro: a save that was cut short left " + english + "it holds the new contents:\n  \x01\n",
              joined({"tamiro: 保存途中の一時"_sjis, japanese, "保存しようとした新しい内容です。\n  \x01\n"_sjis})};
    case LeftoverHolds::old_image:
      return {"tamiro: a save that was cut short left " + english + "it holds the contents from before it:\n  \x01\n",
              joined({"tamiro: 保存途中の一時"_sjis, japanese, "保存前の内容です。\n  \x01\n"_sjis})};
    case LeftoverHolds::replace_own:
    case LeftoverHolds::unknown:
      break;
  }
  return {"tamiro: Wine's ReplaceFileW left " + english + "it may hold the contents from before a save:\n  \x01\n",
          joined({"tamiro: ReplaceFileW の"_sjis, japanese,
                  "Wine が残したもので、保存前の内容のことがあります。\n  \x01\n"_sjis})};
}
OwnText leftover_removed_with() {
  return {"if it is of no use, remove it with\n  \x01\n", "不要なら、次のコマンドで削除してください。\n  \x01\n"_sjis};
}
OwnText leftover_restored_with() {
  return {"to put it back as kx.exe, run\n  \x01\n", "kx.exe に戻すには、次のコマンドを実行してください。\n  \x01\n"_sjis};
}
OwnText text_is_at() { return {"tamiro: the text is in \x01\n", "tamiro: テキストの場所：\x01\n"_sjis}; }
OwnText save_failed(FileFault fault) {
  return {english_with_reason("tamiro: cannot save \x01", fault),
          with_path(save_write_failed, save_reason(fault))};
}
OwnText save_lock_holder(long process) {
  return {format("tamiro: process %ld holds the lock\n", process), lock_holder_line(process)};
}
OwnText save_moved_others_file() {
  return {"tamiro: kx.exe holds the new list, but another program's file, put in its\n"
          "place during the save, could not be given its name back; it is now\n"
          "  \x01\n",
          std::string(others_file_moved) + others_file_line("\x01")};
}
OwnText save_left_old_copy() {
  return {"tamiro: the copy of kx.exe from before the save could not be removed;\n"
          "remove it with\n"
          "  \x01\n",
          std::string(old_copy_left) + leftover_removal("\x01")};
}
OwnText save_not_confirmed() {
  return {"tamiro: \x01 is saved, but the disk did not confirm it;\n"
          "a crash, a power cut or an unmount may lose it\n",
          with_path(save_unconfirmed)};
}

// --edit; the editor's command stands at the mark.
OwnText editor_waiting() {
  return {"tamiro: waiting for the editor (\x01) to close the file\n",
          "tamiro: エディター（\x01）がファイルを閉じるのを待っています。\n"_sjis};
}
OwnText editor_failed(int status) {
  return {format("tamiro: the editor (\x01) failed with status %d;\nkx.exe is left as it is\n", status),
          joined({"tamiro: エディター（\x01）が終了ステータス "_sjis, number(status),
                  " で終了しました。\nkx.exe には書き込みません。\n"_sjis})};
}
OwnText editor_not_started(FileFault fault) {
  std::string reason = file_reason(fault).japanese;
  return {english_with_reason("tamiro: cannot start the editor (\x01)", fault),
          reason.empty() ? "tamiro: エディター（\x01）を起動できません。\n"_sjis
                         : "tamiro: エディター（\x01）を起動できません（"_sjis + reason + "）。\n"_sjis};
}
OwnText editor_still_running(long process) {
  return {format("tamiro: the editor (\x01) is still running, as process %ld\n", process),
          joined({"tamiro: エディター（\x01）は動作中です（プロセス ID "_sjis, format("%ld", process),
                  "）。\n"_sjis})};
}
OwnText text_gone() {
  return {"tamiro: the editor removed \x01; kx.exe is left as it is\n",
          "tamiro: エディターが \x01 を削除しました。\nkx.exe には書き込みません。\n"_sjis};
}
OwnText text_not_kept() {
  return {"tamiro: could not keep your text elsewhere; it is still in \x01\n",
          "tamiro: 編集したテキストを別の場所に残せませんでした。\n"
          "テキストは \x01 にあります。\n"_sjis};
}
OwnText folder_left() {
  return {"tamiro: your text and the editor's own files are left in \x01\n",
          "tamiro: テキストとエディターの作業ファイルを \x01 に残します。\n"_sjis};
}
OwnText no_editor() {
  return {"tamiro: no editor to use: VISUAL and EDITOR are not set, and vi needs\n"
          "a terminal; set VISUAL or EDITOR\n",
          "tamiro: 使えるエディターがありません。\n"
          "環境変数 VISUAL か EDITOR を設定してください（vi は端末でしか使えません）。\n"_sjis};
}
OwnText text_not_a_file() {
  return {"tamiro: \x01 is no longer a regular file; nothing is written\n",
          "tamiro: \x01 が通常のファイルではなくなりました。\n"
          "kx.exe には書き込みません。\n"_sjis};
}
OwnText list_saved(int changed) {
  return {joined({"tamiro: saved; ", number(changed), changed == 1 ? " entry changed\n" : " entries changed\n"}),
          joined({"tamiro: "_sjis, number(changed), " 件の項目を変更して保存しました。\n"_sjis})};
}
OwnText folder_kept() {
  return {"tamiro: your text and the editor's own files are kept in \x01\n",
          "tamiro: テキストとエディターの作業ファイルを \x01 に残します。\n"_sjis};
}
// The text is saved already (in a file of its own): what the command does
// is write it into the target, whose name stands at the mark.
OwnText write_it_with() {
  return {"tamiro: to write it into \x01, run\n", "tamiro: \x01 に書き込むには、次のコマンドを実行してください。\n"_sjis};
}
// A command to copy, on a line of its own, at the mark.
OwnText command_to_run() { return {"  \x01\n", "  \x01\n"}; }
OwnText unsaved_text_in() {
  return {"tamiro: what you typed and did not save is in \x01\n",
          "tamiro: 保存していない入力内容が \x01 に残っています。\n"_sjis};
}
OwnText recover_it_with() {
  return {"tamiro: to get it back, run\n"
          "  \x01\n",
          "tamiro: 復元するには、次のコマンドを実行してください。\n"
          "  \x01\n"_sjis};
}
OwnText then_save_it_with() {
  return {"then write the text to a file in the editor (:w FILE) and run\n"
          "  \x01\n",
          "続いてエディターでテキストをファイルに書き出し（:w FILE）、\n次のコマンドを実行してください。\n"
          "  \x01\n"_sjis};
}
OwnText no_private_folder() {
#ifdef _WIN32
  return {"tamiro: cannot make a private folder for the text\n", "tamiro: 一時フォルダーを作成できません。\n"_sjis};
#else
  return {"tamiro: cannot make a private directory for the text\n", "tamiro: 一時ディレクトリを作成できません。\n"_sjis};
#endif
}
OwnText folder_passed_over(FolderRefusal refusal) {
  // The Japanese reason is a clause of the same sentence ("…ため"), on a
  // line of its own, since the two do not fit one.
  OwnText reason = refusal == FolderRefusal::another_owner
                       ? OwnText{"another user owns it", "ほかのユーザーが所有しているため"_sjis}
                   : refusal == FolderRefusal::others_may_write
                       ? OwnText{"others may write in it", "ほかのユーザーが書き込めるため"_sjis}
                   : refusal == FolderRefusal::path_too_long ? OwnText{"its path is too long", "パスが長すぎるため"_sjis}
                                                              : OwnText{"not found", "見つからないため"_sjis};
  return {"tamiro: no private directory in \x01: " + reason.english + "\n",
          "tamiro: \x01 の下には一時ディレクトリを作成しません\n（"_sjis + reason.japanese + "）。\n"_sjis};
}
OwnText private_folder_failed(FileFault fault) {
  // The Japanese reason goes on a line of its own, as the refusals above.
  std::string reason = file_reason(fault).japanese;
  return {english_with_reason("tamiro: cannot make a private directory in \x01", fault),
          reason.empty() ? "tamiro: \x01 に一時ディレクトリを作成できません。\n"_sjis
                         : "tamiro: \x01 に一時ディレクトリを作成できません\n（"_sjis + reason + "）。\n"_sjis};
}
OwnText text_emptied() {
  return {"tamiro: the text is empty; nothing is written\n", "tamiro: テキストが空なので、何も書き込みません。\n"_sjis};
}
OwnText text_for_the_editor_is_utf8() {
  return {"tamiro: the text for the editor is UTF-8, as its first line says\n",
          "tamiro: エディターに渡すテキストは、1 行目のとおり UTF-8 です。\n"_sjis};
}
OwnText quick_return() {
  return {"tamiro: the editor returned at once, and the text is unchanged.\n"
          "Save it in the editor, then answer Y; N leaves kx.exe as it is (Y/N):",
          "tamiro: エディターがすぐに終了しました。テキストは変更されていません。\n"
          "エディターで保存してから Y を押してください。\n"
          "N を押すと何も書き込まずに終了します (Y/N):"_sjis};
}
OwnText edit_again() { return {"tamiro: edit the text again? (Y/N):", "tamiro: テキストを編集し直しますか？ (Y/N):"_sjis}; }
OwnText text_kept() {
  return {"tamiro: your text is kept in \x01\n", "tamiro: 編集したテキストを \x01 に残しました。\n"_sjis};
}

namespace {
// Offsets of the most digits a misplaced block's text can hold.
LocatedBlock widest_offsets() {
  LocatedBlock located;
  located.error = LocateError::layout_mismatch;
  located.marker_found_at = 0xEA5F;
  located.marker_expected_at = 0xFFFF;
  return located;
}
}  // namespace

std::vector<OwnText> every_own_text() {
  std::vector<OwnText> texts = {
      usage(false), usage(true), unknown_option(), option_after_path(), second_path(), two_requests(),
      no_file(), dash_path(), output_lost(FileFault::failed), more_problems(100), text_too_large(), list_unchanged(),
      several_candidates(), target_too_large(), no_memory(), block_without_signature(),
      block_without_end_marker(), block_misplaced(widest_offsets()), block_of_another_version(), block_count_wrong(),
      save_refused_as_changed(), save_not_confirmed(), editor_waiting(), editor_failed(255),
      editor_not_started(FileFault::none), no_editor(), no_private_folder(), text_emptied(), quick_return(),
      edit_again(), text_kept(), write_it_with(), text_not_a_file(), folder_kept(), read_by_check_line("Shift_JIS", true),
      list_saved(1), list_saved(41), candidate(), candidates_way_out(), usage_synopsis(), input_too_large()};
  texts.push_back(save_refused_as_changed_during_save());
  texts.push_back(save_went_on_without_lock());
  texts.push_back(save_lost_privileges({true, true, true}));
  texts.push_back(leftover_found({".kx.exe.tamiro-4194304-99", {"rm -- '.kx.exe.tamiro-4194304-99'"}, 60000, 0}));
  for (OwnText text : {editor_not_started(FileFault::not_found), editor_still_running(99999), text_gone(),
                       text_not_kept(), folder_left(), folder_passed_over(FolderRefusal::missing),
                       folder_passed_over(FolderRefusal::another_owner),
                       folder_passed_over(FolderRefusal::others_may_write),
                       folder_passed_over(FolderRefusal::path_too_long), private_folder_failed(FileFault::read_only),
                       read_by_check_line("Shift_JIS", false), text_for_the_editor_is_utf8()}) {
    texts.push_back(std::move(text));
  }
  for (std::size_t index = 0; index < list_problem_count; ++index) {
    texts.push_back(list_problem(index, 2000, "Shift_JIS"));
  }
  for (int fault = 0; fault <= static_cast<int>(FileFault::failed); ++fault) {
    auto reason = static_cast<FileFault>(fault);
    for (OwnText text : {unreadable_file(reason), target_unopened(reason), target_unread(reason),
                         save_unopened(reason), save_failed(reason)}) {
      texts.push_back(std::move(text));
    }
  }
  texts.push_back(output_lost(FileFault::no_space));
  texts.push_back(ambiguous_option());
  texts.push_back(value_not_taken());
  texts.push_back(candidates_renamed_way_out());
  for (LeftoverHolds holds : {LeftoverHolds::new_image, LeftoverHolds::old_image, LeftoverHolds::replace_own}) {
    texts.push_back(leftover_holding({".kx.exe.tamiro-4194304-99.old", {}, 60000, 0, holds}));
  }
  texts.push_back(leftover_removed_with());
  texts.push_back(leftover_restored_with());
  texts.push_back(text_is_at());
  for (OwnText text : {unsaved_text_in(), recover_it_with(), then_save_it_with()}) texts.push_back(std::move(text));
  texts.push_back(save_lock_holder(4194304));
  texts.push_back(save_moved_others_file());
  texts.push_back(save_left_old_copy());
  return texts;
}

const char* const several_candidates_heading = "\t\t大文字と小文字だけが異なる名前のファイルが複数あります。\n"_sjis;
const char* const several_candidates_way_out = "\t\tどれか一つのファイルをパスとして指定してください。\n"_sjis;
const char* const several_candidates_renamed_way_out =
    "\t\tパスでは区別できません。一つを残してほかの名前を変えるか、\n"
    "\t\t別のフォルダーに移してください。\n"_sjis;
std::string candidate_line(std::string_view shown_name) { return "\t\t" + std::string(shown_name) + "\n"; }
const char* const key_to_close = "何かキーを押すとウィンドウを閉じます。\n"_sjis;

const char* const not_in_shift_jis = "Shift_JIS で表せない文字が含まれています。入力し直してください。\n"_sjis;

std::string terminal_without_japanese(std::string_view charset) {
  return format("tamiro: %.*s cannot show Japanese; set a UTF-8 locale (LANG=C.UTF-8)\n", length_of(charset),
                charset.data());
}

std::string terminal_unconverted(std::string_view charset) {
  return format("tamiro: no converter between the terminal's character set (%.*s) and\n"
                "UTF-8 on this system; use a UTF-8 or Shift_JIS locale\n",
                length_of(charset), charset.data());
}

}  // namespace text
