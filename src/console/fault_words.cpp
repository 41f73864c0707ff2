#include "console/fault_words.h"

#include <cstddef>
#include <iterator>

#include "shift_jis/literal.h"

namespace {

// Where a voice gives no reason.
constexpr const char* unsaid = "";

// A fault's words in every voice: the constructor takes each voice's, so a
// row that leaves one out does not compile, nor does any row once a voice
// is added here.
struct FaultRow {
  FileFault fault;
  const char* dialogue;
  const char* japanese;
  const char* english;

  constexpr FaultRow(FileFault fault, const char* dialogue, const char* japanese, const char* english)
      : fault(fault), dialogue(dialogue), japanese(japanese), english(english) {}
};

// One row for each FileFault, in the enumeration's order.
constexpr FaultRow rows[] = {
    {FileFault::none, unsaid, unsaid, unsaid},
    {FileFault::not_found, "見つかりません"_sjis, "見つかりません"_sjis, "not found"},
    {FileFault::not_a_file, "通常のファイルではありません"_sjis, "通常のファイルではありません"_sjis, "not a regular file"},
    {FileFault::taken, unsaid, unsaid, unsaid},
    {FileFault::locked, "ほかのプログラムがファイルをロックしています"_sjis, "ロックされています"_sjis,
     "locked by another program"},
    {FileFault::read_only, "ファイルが読み取り専用です"_sjis, "読み取り専用です"_sjis, "read-only"},
    {FileFault::denied, "アクセス権限がありません"_sjis, "アクセス権限がありません"_sjis, "permission denied"},
    {FileFault::in_use, "ほかのプログラムがファイルを使用中です"_sjis, "ほかのプログラムが使用中です"_sjis,
     "in use by another program"},
    {FileFault::no_space, "ディスクの空き容量が不足しています"_sjis, "ディスクに空きがありません"_sjis,
     "no space left on the disk"},
    {FileFault::too_large, "ファイルサイズの上限を超えます"_sjis, "サイズの上限を超えます"_sjis,
     "past the file-size limit"},
    {FileFault::io_error, "入出力エラーが発生しました"_sjis, "入出力エラーが発生しました"_sjis, "an I/O error"},
    {FileFault::immutable, "ファイルに変更不可の属性が設定されています"_sjis, "変更不可の属性があります"_sjis,
     "the file is immutable"},
    {FileFault::folder_gone, "ファイルのあったディレクトリが削除されています"_sjis,
     "ディレクトリが削除されました"_sjis, "its directory was removed"},
    {FileFault::owned_by_another, "ほかのユーザーの setuid/setgid ファイルです"_sjis,
     "ほかのユーザーの setuid/setgid ファイルです"_sjis, "another user's set-id file"},
    {FileFault::group_not_joined, "ファイルの setgid グループに所属していません"_sjis,
     "setgid グループに属しません"_sjis, "not in its set-id group"},
    {FileFault::capability_held, "ケーパビリティは root しか設定し直せません"_sjis,
     "ケーパビリティは root しか設定し直せません"_sjis, "its capability needs root"},
    {FileFault::path_not_found, "パスの途中のフォルダーが見つかりません"_sjis, "フォルダーが見つかりません"_sjis,
     "no such folder on the path"},
    {FileFault::a_folder, "ファイルではなくフォルダーです"_sjis, "フォルダーです"_sjis, "a folder, not a file"},
    {FileFault::mode_not_kept, "ファイルシステムがパーミッションを保持しません"_sjis,
     "パーミッションを保持しません"_sjis, "permissions are not kept"},
    {FileFault::a_device, "ファイルではなくデバイスです"_sjis, "ファイルではなくデバイスです"_sjis,
     "a device, not a file"},
    // Only the editor's command meets it, and the dialogue runs none.
    {FileFault::percent_in_path, unsaid, "% は cmd.exe が展開します"_sjis, "a % that cmd.exe expands"},
    {FileFault::unsupported, unsaid, unsaid, unsaid},
    {FileFault::failed, unsaid, unsaid, unsaid},
};

constexpr bool rows_in_order() {
  for (std::size_t at = 0; at < std::size(rows); ++at) {
    if (static_cast<std::size_t>(rows[at].fault) != at) return false;
  }
  return true;
}
static_assert(rows_in_order() && std::size(rows) == static_cast<std::size_t>(FileFault::failed) + 1,
              "one row for each FileFault, in order; a FileFault after failed needs its row, and this check its name");

}  // namespace

std::string_view fault_words(FileFault fault, ReasonVoice voice) {
  const FaultRow& row = rows[static_cast<std::size_t>(fault)];
  // No default: a voice without its case is a warning (an error as we build).
  switch (voice) {
    case ReasonVoice::dialogue:
      return row.dialogue;
    case ReasonVoice::japanese:
      return row.japanese;
    case ReasonVoice::english:
      return row.english;
  }
  return unsaid;
}
