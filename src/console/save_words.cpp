#include "console/save_words.h"

#include <cstddef>
#include <iterator>

#include "console/messages.h"

namespace {

// What follows the dialogue's message of a row.
enum class DialogueTail { none, file_line, changed_hint, lost_privileges, others_files };

struct SaveRow {
  SaveError error;
  bool wrote;
  int status;
  const char* const* dialogue;  // the dialogue's message; null where it says nothing
  DialogueTail tail;
  OwnText (*own)(const SaveFacts&);
};

// One row for each SaveError, in the enumeration's order.
constexpr SaveRow rows[] = {
    {SaveError::none, true, 0, nullptr, DialogueTail::none,
     [](const SaveFacts& facts) { return text::list_saved(facts.changed); }},
    {SaveError::cannot_open, false, 1, &text::save_open_failed, DialogueTail::file_line,
     [](const SaveFacts& facts) { return text::save_unopened(facts.fault); }},
    {SaveError::changed, false, 1, &text::target_changed, DialogueTail::changed_hint,
     [](const SaveFacts&) { return text::save_refused_as_changed(); }},
    {SaveError::changed_during_save, false, 1, &text::target_changed_during_save, DialogueTail::changed_hint,
     [](const SaveFacts&) { return text::save_refused_as_changed_during_save(); }},
    {SaveError::write_failed, false, 1, &text::save_write_failed, DialogueTail::file_line,
     [](const SaveFacts& facts) { return text::save_failed(facts.fault); }},
    {SaveError::unconfirmed, true, 3, &text::save_unconfirmed, DialogueTail::file_line,
     [](const SaveFacts&) { return text::save_not_confirmed(); }},
    {SaveError::privileges_lost, true, 3, &text::saved_privileges_lost, DialogueTail::lost_privileges,
     [](const SaveFacts& facts) { return text::save_lost_privileges(facts.lost); }},
    // Each other program's file is named at the mark, one text for each.
    {SaveError::others_file_moved, false, 1, &text::others_file_moved, DialogueTail::others_files,
     [](const SaveFacts&) { return text::save_moved_others_file(); }},
};

constexpr bool rows_in_order() {
  for (std::size_t at = 0; at < std::size(rows); ++at) {
    if (static_cast<std::size_t>(rows[at].error) != at) return false;
  }
  return true;
}
static_assert(rows_in_order(), "one row for each SaveError, in order");
static_assert(std::size(rows) == static_cast<std::size_t>(SaveError::others_file_moved) + 1,
              "a SaveError after others_file_moved needs its row, and this check its name");

const SaveRow& row_of(SaveError error) { return rows[static_cast<std::size_t>(error)]; }

}  // namespace

bool save_wrote(SaveError error) { return row_of(error).wrote; }
int save_status(SaveError error) { return row_of(error).status; }

DialogueSaveWords dialogue_save_words(SaveError error, const SaveFacts& facts) {
  const SaveRow& row = row_of(error);
  if (row.dialogue == nullptr) return {};
  std::string lines = *row.dialogue;
  switch (row.tail) {
    case DialogueTail::file_line:
      return {lines, true};
    case DialogueTail::changed_hint:
      return {lines + (facts.retry_may_work ? text::retry_hint : text::target_changed_hint), false};
    case DialogueTail::lost_privileges:
      return {lines + text::lost_privileges_line(facts.lost), false};
    case DialogueTail::others_files:
      for (const std::string& path : facts.others_files) lines += text::others_file_line(path);
      return {lines, false};
    case DialogueTail::none:
      break;
  }
  return {lines, false};
}

OwnText own_save_text(SaveError error, const SaveFacts& facts) { return row_of(error).own(facts); }
