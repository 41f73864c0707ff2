// The program's texts as the tests expect them, transcribed here on their own
// and converted to Shift_JIS by iconv, so that a slip in the program's table
// shows up as a difference.
#pragma once

#include <string>

#include "fixtures/sjis.h"
#include "shift_jis/columns.h"

namespace expect {

inline std::string sj(const char* utf8) { return to_sjis(utf8); }
inline std::string sj(const std::string& utf8) { return to_sjis(utf8.c_str()); }

inline const std::string banner = sj(
    "ＴＡＭＩＲＯ　ＶＥＲ１．０１\t\n"
    "\t\t\ttamiro: a configuration editor for today's consoles\n"
    "\t\t\tfor\tKX.EXE (VER3.XX)\n"
    "\n");
inline const std::string prompt = "(l,i,d,o,n,e,q,?)->";
inline const std::string input_error = sj("入力時にエラーが検出されました。\n");
inline const std::string cancelled = sj("コマンドを取りやめました。\n");
inline const std::string help = sj(
    "l[番号]\t指定した番号からの定義名一覧を表示します。\n"
    "\t\t番号が指定されなければ最初から表示します。\n"
    "i[番号]\t指定した番号のフィールドにファイル名定義を挿入します。\n"
    "d[番号]\t指定した番号のフィールドを削除します。\n"
    "o[番号]\t指定した番号のフィールドを書き換えます。\n"
    "n\t\tニックネームを変更します。\n"
    "e\t\tＫＸ．ＥＸＥを書き戻して終了します。\n"
    "q\t\t中断します。\n");
inline const std::string confirm = sj("よろしいですか？ (Y/N):");
inline const std::string quit = sj("中断します。\n") + confirm;
inline const std::string write_back = sj("新しいＫＸを書き込んで終了します。\n") + confirm;

inline const std::string load_open = sj("ＫＸ．ＥＸＥのオープンに失敗しました。\n");
inline const std::string load_size = sj("ＫＸのサイズが異常です。\n");
inline const std::string load_read = sj("ＫＸの読み込みに失敗しました。\n");
// After a load's or a save's message in the dialogue: the file as the
// messages name it, and why, where the host said.
inline std::string file_line(const std::string& name) { return sj("\t\tファイル：") + name + "\n"; }
// A failed save's message with its file line, for kx.exe in the folder.
inline const std::string save_open = sj("ＫＸのオープンに失敗しました。\n") + file_line("kx.exe");
inline const std::string save_write = sj("ＫＸの書き出しに失敗しました。\n") + file_line("kx.exe");
inline std::string load_reason(const char* reason) { return sj("\t\t理由：") + sj(reason) + sj("。\n"); }
inline const std::string script_has_bom =
    sj("標準入力の先頭に UTF-8 の BOM があるため、入力を読み込みません。\n"
    "\t\tスクリプトは Shift_JIS で保存してください。\n");
inline const std::string save_unconfirmed = sj(
    "ＫＸ．ＥＸＥを書き換えましたが、ディスクへの書き込みを確認できませんでした。\n"
    "\t\tクラッシュや電源断、アンマウントで失われるおそれがあります。\n") + file_line("kx.exe");
// The line after a failed save's message that says why.
namespace reason {
inline const std::string locked = sj("\t\t理由：ほかのプログラムがファイルをロックしています。\n");
inline const std::string read_only = sj("\t\t理由：ファイルが読み取り専用です。\n");
inline const std::string denied = sj("\t\t理由：アクセス権限がありません。\n");
inline const std::string in_use = sj("\t\t理由：ほかのプログラムがファイルを使用中です。\n");
inline const std::string no_space = sj("\t\t理由：ディスクの空き容量が不足しています。\n");
inline const std::string too_large = sj("\t\t理由：ファイルサイズの上限を超えます。\n");
inline const std::string io_error = sj("\t\t理由：入出力エラーが発生しました。\n");
inline const std::string immutable = sj("\t\t理由：ファイルに変更不可の属性が設定されています。\n");
inline const std::string mode_not_kept = sj("\t\t理由：ファイルシステムがパーミッションを保持しません。\n");
inline const std::string folder_gone = sj("\t\t理由：ファイルのあったディレクトリが削除されています。\n");
inline const std::string owned_by_another = sj("\t\t理由：ほかのユーザーの setuid/setgid ファイルです。\n");
inline const std::string group_not_joined = sj("\t\t理由：ファイルの setgid グループに所属していません。\n");
inline const std::string capability_held = sj("\t\t理由：ケーパビリティは root しか設定し直せません。\n");
}  // namespace reason
inline const std::string target_changed = sj(
    "起動後にＫＸ．ＥＸＥがほかのプログラムで変更されました。書き込みを中止します。\n"
    "\t\tいったん q で中断し、tamiro を起動し直してください。\n");
inline const std::string target_changed_during_save = sj(
    "保存中にＫＸ．ＥＸＥがほかのプログラムで変更されました。書き込みを中止します。\n"
    "\t\tいったん q で中断し、tamiro を起動し直してください。\n");
inline const std::string saved_privileges_lost =
    sj("ＫＸ．ＥＸＥを書き換えましたが、書き込みで解除された権限を戻せませんでした。\n");
inline const std::string saved_without_lock =
    sj("ロックを使えないファイルシステムのため、ロックせずに保存しました。\n");

inline const std::string no_signature = sj("Error:ID\tＫＸ．ＥＸＥが異常です。\n");
inline const std::string no_marker = sj("Error:ID2\tＫＸ．ＥＸＥが異常です。\n");
inline const std::string layout = sj(
    "Internal rror\tＫＸの内部が異常です。\n"
    "\t\tＥＸＥＰＡＣＫをかけたＫＸは使用できません。\n");
inline const std::string version = sj(
    "Error:Ver\tＫＸ．ＥＸＥのバージョンが違います。\n"
    "\t\tＫＸ．ＥＸＥ　Ｖｅｒ３．ｘｘ　に使用してください。\n");
inline const std::string count_abnormal = sj("Error:Count\tＫＸ．ＥＸＥの定義数が異常です。\n");

inline const std::string invalid_number = sj("指定された番号が無効です。\n");
inline std::string capacity_line(int n) { return std::to_string(n) + sj(" 個の定義が可能です。\n"); }
inline std::string count_line(int n) { return sj("現在 ") + std::to_string(n) + sj(" 個が定義済みです。\n"); }
inline const std::string conference_prompt = sj("会議名を入力してください。\n:");
inline const std::string conference_too_long = sj("会議名が長すぎます。最大 30 にしてください。\n");
inline const std::string file_prompt = sj("ファイル名を入力してください。\n:");
inline const std::string file_too_long = sj("ファイル名が長すぎます。最大 12 にしてください。\n");
inline std::string definition_shown(const std::string& conference, const std::string& file) {
  return sj("これでよいですか？\n") + sj("会議名　　：") + conference + "\n" + sj("ファイル名：") + file +
         "\n" + "(Y/N):";
}
inline const std::string list_full = sj("書き込むスペースがありません。\n不必要なものを削除してください。\n");
inline const std::string delete_heading = sj("フィールド\n");
inline const std::string delete_trailer = sj("を削除します。\n") + confirm;

inline const std::string nickname_question = sj(
    "あなたのニックネームを入力してください。\n"
    "\t（ＭＩＸのものと同様８字までです。）\n:");
inline const std::string nickname_too_long = sj("長すぎます。\n:");
inline std::string nickname_confirm(const std::string& name) {
  return name + sj(" : これでよろしいですか？ (Y/N):");
}
inline const std::string not_in_shift_jis =
    sj("Shift_JIS で表せない文字が含まれています。入力し直してください。\n");

// Standard error with each line that a long name broke joined again to the
// line before it: a name's line and the rest of its text are indented by
// two spaces, and the English texts had one space at each break.
// A line indented further, or a list text's line marked "| " under its
// problem, stays.
inline std::string with_names_joined(std::string err) {
  for (std::size_t at = 0; (at = err.find("\n  ", at)) != std::string::npos;) {
    if (err.compare(at + 3, 1, " ") == 0 || err.compare(at + 3, 2, "| ") == 0) {
      at += 3;
    } else {
      err.replace(at, 3, " ");
    }
  }
  return err;
}

// A list text's problem as it is reported: on the line of its FILE:LINE:
// where the two fit 79 columns, else under it, indented.
inline std::string diagnostic(const std::string& where, const std::string& message) {
  if (columns_of(where + " " + message, false) <= 79) return where + " " + message + "\n";
  return where + "\n    " + message + "\n";
}
}  // namespace expect
