// All texts of the dialogue. The literals are UTF-8 here; this file is
// compiled with -fexec-charset=CP932, so the program holds and writes them as
// Shift_JIS. Keep only the texts here, and the functions that fill numbers
// and names into them, each with its format written where it is used, so
// the compiler checks the arguments against it.
#include "console/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {
// printf-style formatting; widths and precisions count bytes, which is what
// the Shift_JIS layouts want.
__attribute__((format(printf, 1, 2))) std::string format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  char text[256];  // every filled-in text of the dialogue is far shorter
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
    "\t\t\ttamiro: a configuration editor, rebuilt for today's consoles\n",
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
const char target_changed[] = "ＫＸ．ＥＸＥは読み込んだ後に変更されました。書き込みません。\n";

const char no_signature[] = "Error:ID\tＫＸ．ＥＸＥが異常です。\n";
const char no_end_marker[] = "Error:ID2\tＫＸ．ＥＸＥが異常です。\n";
std::string layout_offsets(unsigned found, unsigned expected) { return format("\n\t%x\t%x\n", found, expected); }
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

const char* const usage_english[] = {
    "Usage: tamiro [--help | --version]\n",
    "Edits the configuration block inside kx.exe in the current folder: the\n",
    "nickname and the list of conference and file names. Nothing is written\n",
    "until you type e and confirm with Y.\n",
    "\n",
    "Commands at the prompt (l,i,d,o,n,e,q,?)->:\n",
    "  l[n]  list the definitions from number n on\n",
    "  i[n]  insert a definition before number n\n",
    "  d[n]  delete definition n\n",
    "  o[n]  overwrite definition n\n",
    "  n     change the nickname\n",
    "  e     write kx.exe back and exit\n",
    "  q     quit without writing\n",
    "  ?     show the commands\n",
    "\n",
    "Other arguments are ignored. See man tamiro.\n",
    "",
};

const char* const usage_japanese[] = {
    "使い方: tamiro [--help | --version]\n",
    "カレントディレクトリの kx.exe にある設定ブロック(ニックネームと、\n",
    "会議名とファイル名の定義一覧)を編集します。e を入力して Y で確かめる\n",
    "まで、何も書き込みません。\n",
    "\n",
    "プロンプト (l,i,d,o,n,e,q,?)-> で使えるコマンド:\n",
    "  l[番号]  指定した番号からの定義名一覧を表示します\n",
    "  i[番号]  指定した番号の前に定義を挿入します\n",
    "  d[番号]  指定した番号の定義を削除します\n",
    "  o[番号]  指定した番号の定義を書き換えます\n",
    "  n        ニックネームを変更します\n",
    "  e        kx.exe を書き戻して終了します\n",
    "  q        書き込まずに中断します\n",
    "  ?        コマンドの一覧を表示します\n",
    "\n",
    "ほかの引数は無視します。詳しくは man tamiro を見てください。\n",
    "",
};

const char not_in_shift_jis[] = "シフトJISで表せない文字が含まれています。入力し直してください。\n";

}  // namespace text
