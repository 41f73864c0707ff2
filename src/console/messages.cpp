// All texts of the dialogue. The literals are UTF-8 here; this file is
// compiled with -fexec-charset=CP932, so the program holds and writes them as
// Shift_JIS. Keep only the texts here, and the functions that fill numbers
// and names into them, each with its format written where it is used, so
// the compiler checks the arguments against it.
#include "console/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>

namespace {
// printf-style formatting; widths and precisions count bytes, which is what
// the Shift_JIS layouts want.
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
}  // namespace

namespace text {

const char* const banner[] = {
    "ＴＡＭＩＲＯ　ＶＥＲ１．０１\t\n",
    "\t\t\ttamiro: a configuration editor for today's consoles\n",
    "\t\t\tfor\tKX.EXE (VER3.XX)\n",
    "\n",
    "",
};

const char command_prompt[] = "(l,i,d,o,n,e,q,?)->";
const char input_error[] = "入力時にエラーが検出されました。\n";
const char command_cancelled[] = "コマンドを取りやめました。\n";
const char blank_line[] = "\n";

const char* const help[] = {
    "l[番号]\t指定した番号からの定義名一覧を表示します。\n",
    "\t\t番号が指定されなければ最初から表示します。\n",
    "i[番号]\t指定した番号のフィールドにファイル名定義を挿入します。\n",
    "d[番号]\t指定した番号のフィールドを削除します。\n",
    "o[番号]\t指定した番号のフィールドを書き換えます。\n",
    "n\t\tニックネームを変更します。\n",
    "e\t\tＫＸ．ＥＸＥを書き戻して終了します。\n",
    "q\t\t中断します。\n",
    "",
};

const char yes_echo[] = "y\n";
const char no_echo[] = "n\n";
const char confirm[] = "よろしいですか？ (Y/N):";
const char quit_notice[] = "中断します。\n";
const char write_back_notice[] = "新しいＫＸを書き込んで終了します。\n";

const char target_open_failed[] = "ＫＸ．ＥＸＥのオープンに失敗しました。\n";
const char target_size_abnormal[] = "ＫＸのサイズが異常です。\n";
const char out_of_memory[] = "充分なメモリがありません。\n";
const char target_read_failed[] = "ＫＸの読み込みに失敗しました。\n";

const char save_open_failed[] = "ＫＸのオープンに失敗しました。\n";
const char save_write_failed[] = "ＫＸの書き出しに失敗しました。\n";
const char target_changed[] = "起動後にＫＸ．ＥＸＥがほかのプログラムで変更されました。書き込みを中止します。\n";
const char target_changed_hint[] = "\t\tいったん q で中断し、tamiro を起動し直してください。\n";
const char script_has_bom[] =
    "標準入力の先頭に UTF-8 の BOM があります。スクリプトはシフトＪＩＳで保存してください。\n";
const char save_unconfirmed[] =
    "ＫＸ．ＥＸＥを書き換えましたが、ディスクへの書き込みを確認できませんでした。\n"
    "\t\tクラッシュや電源断、アンマウントで失われるおそれがあります。\n";

const char* save_reason(FileFault fault) {
  switch (fault) {
    case FileFault::locked:
      return "\t\t理由：ほかの tamiro がファイルをロックしています。\n";
    case FileFault::read_only:
      return "\t\t理由：ファイルが読み取り専用です。\n";
    case FileFault::denied:
      return "\t\t理由：書き込み権限がありません。\n";
    case FileFault::in_use:
      return "\t\t理由：ほかのプログラムがファイルを使用中です。\n";
    case FileFault::no_space:
      return "\t\t理由：ディスクの空き容量が不足しています。\n";
    case FileFault::too_large:
      return "\t\t理由：ファイルサイズの上限を超えます。\n";
    case FileFault::io_error:
      return "\t\t理由：入出力エラーが発生しました。\n";
    default:
      return nullptr;
  }
}

const char no_signature[] = "Error:ID\tＫＸ．ＥＸＥが異常です。\n";
const char no_end_marker[] = "Error:ID2\tＫＸ．ＥＸＥが異常です。\n";
std::string layout_offsets(const LocatedBlock& located) {
  return format("\n\t%x\t%x\n", static_cast<unsigned>(located.marker_found_at),
                static_cast<unsigned>(located.marker_expected_at) & 0xFFFFu);
}
const char layout_internal[] = "Internal rror\tＫＸの内部が異常です。\n";
const char layout_exepack[] = "\t\tＥＸＥＰＡＣＫをかけたＫＸは使用できません。\n";
const char version_wrong[] = "Error:Ver\tＫＸ．ＥＸＥのバージョンが違います。\n";
const char version_hint[] = "\t\tＫＸ．ＥＸＥ　Ｖｅｒ３．ｘｘ　に使用してください。\n";
const char count_abnormal[] = "Error:Count\tＫＸ．ＥＸＥの定義数が異常です。\n";

const char invalid_number[] = "指定された番号が無効です。\n";
std::string capacity_line(int capacity) { return format("%d 個の定義が可能です。\n", capacity); }
std::string count_line(int count) { return format("現在 %d 個が定義済みです。\n", count); }
const char conference_prompt[] = "会議名を入力してください。\n:";
std::string conference_too_long(int most) { return format("会議名が長すぎます。最大 %d にしてください。\n", most); }
const char file_prompt[] = "ファイル名を入力してください。\n:";
std::string file_too_long(int most) { return format("ファイル名が長すぎます。最大 %d にしてください。\n", most); }
const char definition_confirm[] = "これでよいですか？\n";
std::string definition_conference(std::string_view name) {
  return format("会議名　　：%.*s\n", length_of(name), name.data());
}
std::string definition_file(std::string_view name) {
  return format("ファイル名：%.*s\n", length_of(name), name.data());
}
const char yes_no_prompt[] = "(Y/N):";
const char list_full[] = "書き込むスペースがありません。\n";
const char list_full_hint[] = "不必要なものを削除してください。\n";
const char delete_heading[] = "フィールド\n";
const char delete_trailer[] = "を削除します。\n";

const char nickname_prompt[] = "あなたのニックネームを入力してください。\n";
const char nickname_limit_prompt[] = "\t（ＭＩＸのものと同様８字までです。）\n:";
const char nickname_too_long[] = "長すぎます。\n:";
std::string nickname_confirm(std::string_view nickname) {
  return format("%.*s : これでよろしいですか？ (Y/N):", length_of(nickname), nickname.data());
}

// The usage in parts, for the host: where the hosts differ (directory or
// folder, the text's encoding, the editor), each has its own lines.
constexpr const char* usage_english_head[] = {
    "Usage: tamiro [--help | --version | --dump | --load FILE | --edit] [--] [PATH]\n",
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
constexpr const char* usage_english_text_posix[] = {
    "The list as text, in UTF-8 (or Shift_JIS under a Shift_JIS locale):\n",
    "  --dump       print the nickname and the definitions, one a line\n",
    "  --load FILE  check a text as a whole and save it (- for standard input)\n",
    "  --edit       edit the text in $VISUAL or $EDITOR, then check and save it\n",
    "",
};
constexpr const char* usage_english_text_windows[] = {
    "The list as text, in UTF-8:\n",
    "  --dump       print the nickname and the definitions, one a line\n",
    "  --load FILE  check a text as a whole and save it (- for standard input)\n",
    "  --edit       edit the text in %VISUAL%, %EDITOR% or Notepad, then save it\n",
    "",
};
constexpr const char* usage_english_status[] = {
    "\n",
    "Exit status:\n",
    "  0  done; in the list modes also when nothing changes, or when cancelled\n",
    "  1  kx.exe not loaded; input ended; a save failed or refused; editor failed\n",
    "  2  a command line or a text tamiro does not take; nothing is written\n",
    "  3  done, but some output was lost or the disk did not confirm the save\n",
    "  A --edit that a signal ended ends by that signal.\n",
    "\n",
    "",
};
constexpr char usage_english_manual[] = "For details, see man tamiro.\n";
constexpr char usage_english_readme[] = "For details, see README.txt beside tamiro.exe.\n";

constexpr const char* usage_japanese_head[] = {
    "使い方: tamiro [--help | --version | --dump | --load ファイル | --edit]\n",
    "               [--] [パス]\n",
    "kx.exe の中の設定ブロック（ニックネームと、会議名とファイル名の定義一覧）\n",
    "を編集します。パスには kx.exe そのもの、別の名前のファイル、または kx.exe\n",
    "",
};
constexpr const char* usage_japanese_place_posix[] = {
    "のあるディレクトリを指定できます。パスを省略すると、カレントディレクトリの\n",
    "",
};
constexpr const char* usage_japanese_place_windows[] = {
    "のあるフォルダーを指定できます。パスを省略すると、カレントフォルダーの\n",
    "",
};
constexpr const char* usage_japanese_commands[] = {
    "kx.exe を使います。kx.exe がなければ、大文字と小文字だけが異なる名前\n",
    "（KX.EXE など）のファイルを対象にします。e を入力して確認に Y で答えるまで、\n",
    "ファイルには何も書き込みません。\n",
    "\n",
    "プロンプト (l,i,d,o,n,e,q,?)-> で使えるコマンド（番号は 0 から。省略時は 0）:\n",
    "  l[番号]  指定した番号からの定義一覧を表示します。\n",
    "  i[番号]  指定した番号の前に定義を挿入します。\n",
    "  d[番号]  指定した番号の定義を削除します。\n",
    "  o[番号]  指定した番号の定義を書き換えます。\n",
    "  n        ニックネームを変更します。\n",
    "  e        kx.exe を書き戻して終了します。\n",
    "  q        書き込まずに中断します。\n",
    "  ?        コマンドの一覧を表示します。\n",
    "\n",
    "",
};
constexpr const char* usage_japanese_text_posix[] = {
    "テキスト形式での入出力（UTF-8。Shift_JIS のロケールでは Shift_JIS）:\n",
    "  --dump          ニックネームと定義を一行に一つずつ標準出力に書き出します。\n",
    "  --load ファイル テキスト全体を検査してから保存します（- は標準入力）。\n",
    "  --edit          $VISUAL か $EDITOR で編集し、検査してから保存します。\n",
    "",
};
constexpr const char* usage_japanese_text_windows[] = {
    "テキスト形式での入出力（UTF-8）:\n",
    "  --dump          ニックネームと定義を一行に一つずつ標準出力に書き出します。\n",
    "  --load ファイル テキスト全体を検査してから保存します（- は標準入力）。\n",
    "  --edit          %VISUAL%、%EDITOR% かメモ帳で編集し、検査して保存します。\n",
    "",
};
constexpr const char* usage_japanese_status[] = {
    "\n",
    "終了ステータス:\n",
    "  0  完了（テキスト形式では、変更がないときや取りやめたときも）\n",
    "  1  kx.exe を読み込めない・標準入力の終わり・保存できない・エディターの失敗\n",
    "  2  コマンドラインかテキストの誤り（何も書き込みません）\n",
    "  3  完了したが、出力の一部を書き込めないか、保存をディスクで確認できなかった\n",
    "  シグナルで終了した --edit は、そのシグナルで終了します。\n",
    "\n",
    "",
};
constexpr char usage_japanese_manual[] = "詳しくは man tamiro を参照してください。\n";
constexpr char usage_japanese_readme[] = "詳しくは tamiro.exe と同じフォルダーの README.txt を参照してください。\n";

namespace {
// The usage's parts in one language: where the hosts differ, each has its own.
struct UsageParts {
  const char* const* head;
  const char* const* place_posix;
  const char* const* place_windows;
  const char* const* commands;
  const char* const* text_posix;
  const char* const* text_windows;
  const char* const* status;
  const char* manual;
  const char* readme;
};

constexpr UsageParts usage_english = {
    usage_english_head,       usage_english_place_posix, usage_english_place_windows,
    usage_english_commands,   usage_english_text_posix,  usage_english_text_windows,
    usage_english_status,     usage_english_manual,      usage_english_readme};
constexpr UsageParts usage_japanese = {
    usage_japanese_head,      usage_japanese_place_posix, usage_japanese_place_windows,
    usage_japanese_commands,  usage_japanese_text_posix,  usage_japanese_text_windows,
    usage_japanese_status,    usage_japanese_manual,      usage_japanese_readme};

// Each part printed line by line up to its empty one, then where to read more.
std::string usage_for(const UsageParts& parts, bool windows) {
  std::string whole;
  for (const char* const* part : {parts.head, windows ? parts.place_windows : parts.place_posix, parts.commands,
                                  windows ? parts.text_windows : parts.text_posix, parts.status}) {
    for (const char* const* line = part; **line != '\0'; ++line) whole += *line;
  }
  return whole + (windows ? parts.readme : parts.manual);
}
}  // namespace

OwnText usage(bool windows) { return {usage_for(usage_english, windows), usage_for(usage_japanese, windows)}; }

OwnText unknown_option() { return {"tamiro: unknown option: \x01\n", "tamiro: 不明なオプションです: \x01\n"}; }
OwnText option_after_path() {
  return {"tamiro: options come before the path\n", "tamiro: オプションはパスより前に指定してください。\n"};
}
OwnText second_path() { return {"tamiro: only one path may be given\n", "tamiro: パスは一つだけ指定できます。\n"}; }
OwnText two_requests() {
  return {"tamiro: only one of --help, --version, --dump, --load and --edit may be given\n",
          "tamiro: --help、--version、--dump、--load、--edit は同時に指定できません。\n"};
}
OwnText no_file() {
  return {"tamiro: --load needs a file, or - for standard input\n",
          "tamiro: --load にはファイル（標準入力なら -）を指定してください。\n"};
}
OwnText dash_path() {
  return {"tamiro: - is not a path; write ./- for a file named -\n",
          "tamiro: - はパスに使えません。- という名前のファイルは ./- と指定してください。\n"};
}

OwnText output_lost() {
  return {"tamiro: done, but some output could not be written\n",
          "tamiro: 処理は完了しましたが、出力の一部を書き込めませんでした。\n"};
}

// The list modes.
namespace {
constexpr std::size_t invalid_encoding = 0;
constexpr std::size_t too_many_definitions = 11;
constexpr const char* list_problems_english[list_problem_count] = {
    nullptr,  // invalid_encoding
    "unknown keyword: a line is nickname or definition",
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
    "  漢字かなカナ; dump it again with cmd /c \"tamiro --dump > list.txt\", or in\n"
    "  PowerShell after [Console]::OutputEncoding = [Text.Encoding]::UTF8, or edit\n"
    "  it with --edit",
#else
    "the text was converted on the way, and its check line no longer reads\n"
    "  漢字かなカナ; dump it again with tamiro --dump > list.txt, convert it back\n"
    "  to the encoding it names with iconv, or edit it with --edit",
#endif
    "bytes that are not valid UTF-8; a text in Shift_JIS says so on its first line:\n"
    "  # tamiro: encoding Shift_JIS",
    "a space at either end of a field: remove it, or write it as \\s",
    "the nickname line is written wrongly: nickname, one tab, then the nickname",
    "the text looks like UTF-16 without a BOM: save it as UTF-8, or as UTF-16\n"
    "  with a BOM",
    "the text looks like UTF-32: save it as UTF-8",
};
constexpr const char* list_problems_japanese[list_problem_count] = {
    nullptr,  // invalid_encoding
    "不明なキーワードです。行は nickname か definition で始めてください。",
    "フィールドが足りません。",
    "フィールドが多すぎます。",
    "フィールドがスペースで区切られています。タブ一つで区切ってください。",
    "nickname の行がありません。",
    "nickname の行が重複しています。",
    "ニックネームが空です。",
    "ニックネームが 8 バイトを超えています。",
    "会議名が 30 バイトを超えています。",
    "ファイル名が 12 バイトを超えています。",
    nullptr,  // too_many_definitions
    "Shift_JIS で表せない文字があります。",
    "エスケープが正しくありません。\\\\、\\t、\\n、\\r、\\s、\\e、\\xHH が使えます。",
    "\\x00 はフィールドの終端になるため使えません。",
    "フィールドに制御文字が含まれています。エスケープで書いてください。",
#ifdef _WIN32
    "テキストが途中で別の文字コードに変換されたため、確認行が「漢字かなカナ」と\n"
    "  読めません。cmd /c \"tamiro --dump > list.txt\" で書き出し直すか、PowerShell\n"
    "  では先に [Console]::OutputEncoding = [Text.Encoding]::UTF8 を実行するか、\n"
    "  --edit を使ってください。",
#else
    "テキストが途中で別の文字コードに変換されたため、確認行が「漢字かなカナ」と\n"
    "  読めません。tamiro --dump > list.txt で書き出し直すか、iconv で\n"
    "  元の文字コードに戻すか、--edit を使ってください。",
#endif
    "UTF-8 として不正なバイト列があります。Shift_JIS のテキストは、1 行目を\n"
    "  次のようにしてください。\n"
    "  # tamiro: encoding Shift_JIS",
    "フィールドの先頭か末尾にスペースがあります。削除するか、\\s と書いてください。",
    "nickname の行の書き方が正しくありません。nickname、タブ一つ、ニックネームの\n"
    "  順に書いてください。",
    "BOM のない UTF-16 のテキストのようです。UTF-8 か、BOM 付きの UTF-16 で\n"
    "  保存してください。",
    "UTF-32 のテキストのようです。UTF-8 で保存してください。",
};
}  // namespace

OwnText list_problem(std::size_t index, int capacity, std::string_view encoding) {
  if (index == invalid_encoding) {
    return {format("bytes that are not valid %.*s", length_of(encoding), encoding.data()),
            format("%.*s として不正なバイト列があります。", length_of(encoding), encoding.data())};
  }
  if (index == too_many_definitions) {
    return {format("more definitions than the block holds (%d)", capacity),
            format("定義の数が上限（%d 個）を超えています。", capacity)};
  }
  return {list_problems_english[index], list_problems_japanese[index]};
}
OwnText read_by_check_line(std::string_view encoding) {
  return {format("tamiro: \x01 is read as %.*s, in which its check line reads right\n", length_of(encoding),
                 encoding.data()),
          format("tamiro: \x01 を %.*s として読み込みました（確認行が正しく読めるため）。\n",
                 length_of(encoding), encoding.data())};
}
OwnText more_problems(int count) {
  return {format("and %d more\n", count), format("ほかに %d 件の誤りがあります。\n", count)};
}

namespace {
// Why a file could not be opened, read or written, in a few words; empty
// where the host gave no reason a user can act on.
OwnText file_reason(FileFault fault) {
  switch (fault) {
    case FileFault::not_found:
      return {"not found", "見つかりません"};
    case FileFault::denied:
      return {"permission denied", "アクセス権がありません"};
    case FileFault::not_a_file:
      return {"not a regular file", "通常のファイルではありません"};
    case FileFault::read_only:
      return {"read-only", "読み取り専用です"};
    case FileFault::in_use:
      return {"in use by another program", "ほかのプログラムが使用中です"};
    case FileFault::locked:
      return {"locked by another tamiro", "ほかの tamiro がロックしています"};
    case FileFault::no_space:
      return {"no space left on the disk", "ディスクの空き容量が不足しています"};
    case FileFault::too_large:
      return {"past the file-size limit", "ファイルサイズの上限を超えます"};
    case FileFault::io_error:
      return {"an I/O error", "入出力エラーが発生しました"};
    default:
      return {};
  }
}

// A message of the dialogue's, then the path, then the reason's line where
// there is one: as the dialogue words it for a save.
std::string with_path(const char* message, const std::string& reason_line = {}) {
  return std::string(message) + "\t\tファイル：\x01\n" + reason_line;
}
std::string load_reason_line(FileFault fault) {
  OwnText reason = file_reason(fault);
  return reason.japanese.empty() ? std::string() : "\t\t理由：" + reason.japanese + "。\n";
}
std::string save_reason_line(FileFault fault) {
  const char* line = save_reason(fault);
  return line != nullptr ? line : "";
}
// "MESSAGE: REASON", or the message alone where there is no reason.
std::string english_with_reason(const char* message, FileFault fault) {
  OwnText reason = file_reason(fault);
  return reason.english.empty() ? std::string(message) + "\n" : std::string(message) + ": " + reason.english + "\n";
}
}  // namespace

OwnText unreadable_file(FileFault fault) {
  std::string reason = file_reason(fault).japanese;
  return {english_with_reason("tamiro: cannot read \x01", fault),
          reason.empty() ? "tamiro: \x01 を読み込めません。\n" : "tamiro: \x01 を読み込めません（" + reason + "）。\n"};
}
OwnText text_too_large() {
  return {"tamiro: \x01 is larger than 1 MiB, far more than any list text\n",
          "tamiro: \x01 は 1 MiB を超えています。一覧のテキストとしては大きすぎます。\n"};
}
OwnText list_unchanged() {
  return {"tamiro: nothing to change; kx.exe is left as it is\n",
          "tamiro: 変更がないので、kx.exe には書き込みません。\n"};
}

OwnText target_unopened(FileFault fault) {
  return {english_with_reason("tamiro: cannot open \x01", fault),
          with_path(target_open_failed, load_reason_line(fault))};
}
OwnText several_candidates() {
  return {"tamiro: cannot open \x01: several names differ from it only in case:",
          std::string(target_open_failed) + several_candidates_heading};
}
OwnText target_too_large() {
  return {"tamiro: \x01 is larger than 60000 bytes: not the program tamiro edits\n", with_path(target_size_abnormal)};
}
OwnText no_memory() { return {"tamiro: not enough memory\n", out_of_memory}; }
OwnText target_unread(FileFault fault) {
  return {english_with_reason("tamiro: cannot read \x01", fault),
          with_path(target_read_failed, load_reason_line(fault))};
}
OwnText block_without_signature() {
  return {"tamiro: \x01 has no configuration block (Error:ID); is it kx.exe?\n", no_signature};
}
OwnText block_without_end_marker() {
  return {"tamiro: \x01 is damaged: its block has no end (Error:ID2)\n", no_end_marker};
}
OwnText block_misplaced() {
  return {"tamiro: \x01 is damaged: its block ends at the first offset, not at the second\n"
          "tamiro: a kx.exe packed with EXEPACK cannot be used\n",
          std::string(layout_internal) + layout_exepack};
}
OwnText block_of_another_version() {
  return {"tamiro: \x01 is not version 3.xx of kx.exe (Error:Ver)\n", std::string(version_wrong) + version_hint};
}
OwnText block_count_wrong() {
  return {"tamiro: \x01 is damaged: its count of definitions is impossible (Error:Count)\n", count_abnormal};
}
OwnText save_unopened(FileFault fault) {
  return {english_with_reason("tamiro: cannot open \x01 to save it", fault),
          with_path(save_open_failed, save_reason_line(fault))};
}
OwnText save_refused_as_changed() {
  return {"tamiro: another program changed \x01 after it was loaded; nothing is written\n",
          with_path(target_changed)};
}
OwnText save_failed(FileFault fault) {
  return {english_with_reason("tamiro: cannot save \x01", fault),
          with_path(save_write_failed, save_reason_line(fault))};
}
OwnText save_not_confirmed() {
  return {"tamiro: \x01 is saved, but the disk did not confirm it; a crash, a power cut\n"
          "or an unmount may lose it\n",
          with_path(save_unconfirmed)};
}

// --edit; the editor's command stands at the mark.
OwnText editor_waiting() {
  return {"tamiro: waiting for the editor (\x01) to close the file\n",
          "tamiro: エディター（\x01）がファイルを閉じるのを待っています。\n"};
}
OwnText editor_failed(int status) {
  return {format("tamiro: the editor (\x01) failed with status %d; kx.exe is left as it is\n", status),
          format("tamiro: エディター（\x01）がエラーで終了しました（終了ステータス %d）。\n"
                 "kx.exe には書き込みません。\n",
                 status)};
}
OwnText editor_not_started(FileFault fault) {
  std::string reason = file_reason(fault).japanese;
  return {english_with_reason("tamiro: cannot start the editor (\x01)", fault),
          reason.empty() ? "tamiro: エディター（\x01）を起動できません。\n"
                         : "tamiro: エディター（\x01）を起動できません（" + reason + "）。\n"};
}
OwnText editor_still_running(long process) {
  return {format("tamiro: the editor (\x01) is still running, as process %ld\n", process),
          format("tamiro: エディター（\x01）はまだ動作しています（プロセス ID %ld）。\n", process)};
}
OwnText text_gone() {
  return {"tamiro: the editor removed \x01; kx.exe is left as it is\n",
          "tamiro: エディターが \x01 を削除したため、kx.exe には書き込みません。\n"};
}
OwnText text_not_kept() {
  return {"tamiro: your text could not be kept elsewhere; it is still in \x01\n",
          "tamiro: 編集したテキストを別の場所に残せませんでした。\n"
          "テキストは \x01 にあります。\n"};
}
OwnText folder_left() {
  return {"tamiro: your text and the editor's own files are left in \x01\n",
          "tamiro: テキストとエディターの作業ファイルを \x01 に残しました。\n"};
}
OwnText no_editor() {
  return {"tamiro: no editor: set VISUAL or EDITOR (vi needs a terminal)\n",
          "tamiro: エディターが見つかりません。\n"
          "環境変数 VISUAL か EDITOR を設定してください（vi を使うには端末が必要です）。\n"};
}
OwnText text_not_a_file() {
  return {"tamiro: \x01 is no longer a regular file; kx.exe is left as it is\n",
          "tamiro: \x01 が通常のファイルではなくなったため、読み込みません。\n"
          "kx.exe は変更しません。\n"};
}
OwnText edit_saved(int changed) {
  return {format(changed == 1 ? "tamiro: saved; %d entry changed\n" : "tamiro: saved; %d entries changed\n",
                 changed),
          format("tamiro: 保存しました（変更した項目: %d 件）。\n", changed)};
}
OwnText folder_kept() {
  return {"tamiro: your text and the editor's own files are kept in \x01\n"
          "tamiro: to save the text: tamiro --load \x01/kx.txt\n",
          "tamiro: テキストとエディターの作業ファイルを \x01 に残しました。\n"
          "テキストを保存するには tamiro --load \x01/kx.txt を実行してください。\n"};
}
OwnText no_private_folder() {
#ifdef _WIN32
  return {"tamiro: cannot make a private folder for the text\n", "tamiro: 一時フォルダーを作成できません。\n"};
#else
  return {"tamiro: cannot make a private directory for the text\n", "tamiro: 一時ディレクトリを作成できません。\n"};
#endif
}
OwnText folder_passed_over(FolderRefusal refusal) {
  OwnText reason = refusal == FolderRefusal::another_owner     ? OwnText{"another user owns it", "ほかのユーザーが所有しています"}
                   : refusal == FolderRefusal::others_may_write ? OwnText{"other users may write in it", "ほかのユーザーが書き込めます"}
                   : refusal == FolderRefusal::path_too_long    ? OwnText{"its path is too long", "パスが長すぎます"}
                                                                : OwnText{"not found", "見つかりません"};
  return {"tamiro: the text does not go under \x01: " + reason.english + "\n",
          "tamiro: \x01 の下には一時ディレクトリを作成しません。\n" + reason.japanese + "。\n"};
}
OwnText private_folder_failed(FileFault fault) {
  std::string reason = file_reason(fault).japanese;
  return {english_with_reason("tamiro: cannot make a private directory in \x01", fault),
          reason.empty() ? "tamiro: \x01 に一時ディレクトリを作成できません。\n"
                         : "tamiro: \x01 に一時ディレクトリを作成できません（" + reason + "）。\n"};
}
OwnText text_emptied() {
  return {"tamiro: the text is empty; nothing is written\n", "tamiro: テキストが空なので、何も書き込みません。\n"};
}
OwnText quick_return() {
  return {"tamiro: the editor returned at once, and the text is unchanged.\n"
          "Save it in the editor, then answer Y; N leaves kx.exe as it is (Y/N):",
          "tamiro: エディターがすぐに終了し、テキストは変更されていません。\n"
          "エディターで保存してから Y を押してください。\n"
          "N を押すと何も書き込まずに終了します (Y/N):"};
}
OwnText edit_again() { return {"tamiro: edit the text again? (Y/N):", "tamiro: テキストを編集し直しますか？ (Y/N):"}; }
OwnText text_kept() {
  return {"tamiro: your text is kept in \x01\n"
          "tamiro: to save it: tamiro --load \x01\n",
          "tamiro: 編集したテキストを \x01 に残しました。\n"
          "保存するには tamiro --load \x01 を実行してください。\n"};
}

std::vector<OwnText> every_own_text() {
  std::vector<OwnText> texts = {
      usage(false), usage(true), unknown_option(), option_after_path(), second_path(), two_requests(),
      no_file(), dash_path(), output_lost(), more_problems(100), read_by_check_line("Shift_JIS"), text_too_large(), list_unchanged(),
      several_candidates(), target_too_large(), no_memory(), block_without_signature(),
      block_without_end_marker(), block_misplaced(), block_of_another_version(), block_count_wrong(),
      save_refused_as_changed(), save_not_confirmed(), editor_waiting(), editor_failed(255),
      editor_not_started(FileFault::none), editor_not_started(FileFault::not_found), editor_still_running(99999),
      text_gone(), text_not_kept(), folder_left(), folder_passed_over(FolderRefusal::missing),
      folder_passed_over(FolderRefusal::another_owner), folder_passed_over(FolderRefusal::others_may_write),
      folder_passed_over(FolderRefusal::path_too_long), private_folder_failed(FileFault::read_only), no_editor(), no_private_folder(), text_emptied(), quick_return(), edit_again(),
      text_kept(), text_not_a_file(), folder_kept(), edit_saved(1), edit_saved(41)};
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
  return texts;
}

const char several_candidates_heading[] = "\t\t大文字と小文字だけが異なる名前のファイルが複数あります：";
const char key_to_close[] = "何かキーを押すとウィンドウを閉じます。\n";

const char not_in_shift_jis[] = "シフトＪＩＳで表せない文字が含まれています。入力し直してください。\n";

}  // namespace text
