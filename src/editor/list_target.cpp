#include "editor/list_target.h"

#include <algorithm>
#include <cstddef>

#include "console/load_words.h"
#include "console/save_words.h"
#include "console/startup.h"
#include "editing/list_changes.h"

namespace {

static_assert(static_cast<std::size_t>(ListError::overline) + 1 == text::list_problem_count,
              "a message for each problem of a list text");

// The names that differ only in case, a line each, and the way out.
std::string candidate_names(const OwnVoice& voice, const TargetImage& image) {
  std::string listed;
  for (const std::string& name : image.candidates()) listed += voice.said(text::candidate(), name);
  bool rename = image.path_cannot_choose();
  return listed + voice.said(rename ? text::candidates_renamed_way_out() : text::candidates_way_out());
}

// The files an interrupted save left, named before anything else, even when
// the target is missing; nothing is done to them.
void tell_leftovers(OwnVoice& voice, const TargetImage& image) {
  // Each command on a line of its own, the first at the text's mark.
  auto lines = [&](const OwnText& text, const std::vector<std::string>& commands) {
    voice.to_errors(text, commands.empty() ? std::string() : commands.front());
    for (std::size_t line = 1; line < commands.size(); ++line) voice.errors_as_is("  " + voice.shown(commands[line]) + "\n");
  };
  for (const Leftover& leftover : image.leftovers()) {
    if (leftover.holds == LeftoverHolds::unknown) {
      lines(text::leftover_found(leftover), leftover.remove_commands);
      continue;
    }
    voice.to_errors(text::leftover_holding(leftover), leftover.path);
    if (leftover.restore_commands.empty()) {
      lines(text::leftover_removed_with(), leftover.remove_commands);
    } else {
      lines(text::leftover_restored_with(), leftover.restore_commands);
    }
  }
}

// What the save did, said to the user, and its exit status (the table's):
// 0 saved, 1 not saved (after the save's message), 3 saved but not
// confirmed by the disk or without a privilege.
int said_of_save(UserText& user, LoadedTarget& target, SaveError error, int changed) {
  if (save_wrote(error) && target.image.last_save_without_lock()) user.tell(text::save_went_on_without_lock(), target.path);
  const TargetImage& image = target.image;
  SaveFacts facts{image.last_save_fault(), image.last_save_lost_privileges(), changed, image.last_save_retry_may_work(), {}};
  if (error == SaveError::others_file_moved) {
    // One text for each other program's file, its place at the mark.
    for (const Leftover& left : image.last_save_left()) user.tell(own_save_text(error, facts), left.path);
    return save_status(error);
  }
  if (error == SaveError::none) {
    for (const Leftover& left : image.last_save_left()) {
      user.tell(text::save_left_old_copy(), left.remove_commands.empty() ? std::string() : left.remove_commands.front());
    }
  }
  user.tell(own_save_text(error, facts), target.path);
  if (error == SaveError::write_failed && image.last_save_lock_holder() > 0) {
    user.tell(text::save_lock_holder(image.last_save_lock_holder()));
  }
  return save_status(error);
}

}  // namespace

std::unique_ptr<LoadedTarget> load_target(Host& host, OwnVoice& voice, std::string_view path) {
  auto loaded = std::make_unique<LoadedTarget>();
  LoadError error = loaded->image.load(host.files(), path);
  loaded->path = target_shown_path(loaded->image, path);
  loaded->given_path = path;
  tell_leftovers(voice, loaded->image);
  if (error != LoadError::none) {
    std::string said = voice.said(own_load_text(error, loaded->image.last_load_fault()), loaded->path);
    if (error == LoadError::several_candidates) said += candidate_names(voice, loaded->image);
    voice.errors_as_is(said);
    return nullptr;
  }
  LocatedBlock located = loaded->image.locate(host.dialogue().flush_before_fault());
  if (located.error != LocateError::none) {
    voice.to_errors(own_block_text(located), loaded->path);
    return nullptr;
  }
  loaded->block = located.block;
  return loaded;
}

SaveOutcome save_list(Host& host, UserText& user, LoadedTarget& target, const DefinitionList& list) {
  int changed = entries_changed(list_of(target.block), list);
  if (!store_list(target.block, list)) {
    user.tell(text::list_unchanged());
    return {0, SaveError::none};
  }
  SaveError error = target.image.save(host.files());
  return {said_of_save(user, target, error, changed), error};
}
