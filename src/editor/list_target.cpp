#include "editor/list_target.h"

#include <algorithm>
#include <cstddef>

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

OwnText load_failure(const TargetImage& image, LoadError error) {
  switch (error) {
    case LoadError::cannot_open:
      return text::target_unopened(image.last_load_fault());
    case LoadError::several_candidates:
      return text::several_candidates();
    case LoadError::size_abnormal:
      return text::target_too_large();
    case LoadError::out_of_memory:
      return text::no_memory();
    case LoadError::read_failed:
    case LoadError::none:
      break;
  }
  return text::target_unread(image.last_load_fault());
}

OwnText block_failure(LocateError error) {
  switch (error) {
    case LocateError::no_signature:
      return text::block_without_signature();
    case LocateError::no_end_marker:
      return text::block_without_end_marker();
    case LocateError::layout_mismatch:
      return text::block_misplaced();
    case LocateError::wrong_version:
      return text::block_of_another_version();
    case LocateError::count_abnormal:
    case LocateError::none:
      break;
  }
  return text::block_count_wrong();
}

// What the save did, said to the user, and its exit status: 0 saved, 1 not
// saved (after the save's message), 3 saved but not confirmed by the disk or
// without a privilege.
int said_of_save(UserText& user, LoadedTarget& target, SaveError error, int changed) {
  FileFault fault = target.image.last_save_fault();
  bool written = error == SaveError::none || error == SaveError::unconfirmed || error == SaveError::privileges_lost;
  if (written && target.image.last_save_without_lock()) user.tell(text::save_went_on_without_lock(), target.path);
  switch (error) {
    case SaveError::none:
      for (const Leftover& left : target.image.last_save_left()) {
        user.tell(text::save_left_old_copy(), left.remove_commands.empty() ? std::string() : left.remove_commands.front());
      }
      user.tell(text::list_saved(changed));
      return 0;
    case SaveError::unconfirmed:
      user.tell(text::save_not_confirmed(), target.path);
      return 3;
    case SaveError::privileges_lost:
      user.tell(text::save_lost_privileges(target.image.last_save_lost_privileges()), target.path);
      return 3;
    case SaveError::cannot_open:
      user.tell(text::save_unopened(fault), target.path);
      return 1;
    case SaveError::changed:
      user.tell(text::save_refused_as_changed(), target.path);
      return 1;
    case SaveError::changed_during_save:
      user.tell(text::save_refused_as_changed_during_save(), target.path);
      return 1;
    case SaveError::others_file_moved:
      for (const Leftover& left : target.image.last_save_left()) user.tell(text::save_moved_others_file(), left.path);
      return 1;
    case SaveError::write_failed:
      break;
  }
  user.tell(text::save_failed(fault), target.path);
  if (target.image.last_save_lock_holder() > 0) user.tell(text::save_lock_holder(target.image.last_save_lock_holder()));
  return 1;
}

}  // namespace

std::unique_ptr<LoadedTarget> load_target(Host& host, OwnVoice& voice, std::string_view path) {
  auto loaded = std::make_unique<LoadedTarget>();
  LoadError error = loaded->image.load(host.files(), path);
  loaded->path = target_shown_path(loaded->image, path);
  loaded->given_path = path;
  tell_leftovers(voice, loaded->image);
  if (error != LoadError::none) {
    std::string said = voice.said(load_failure(loaded->image, error), loaded->path);
    if (error == LoadError::several_candidates) said += candidate_names(voice, loaded->image);
    voice.errors_as_is(said);
    return nullptr;
  }
  LocatedBlock located = loaded->image.locate(host.dialogue().flush_before_fault());
  if (located.error != LocateError::none) {
    if (located.error == LocateError::layout_mismatch) {
      voice.errors_as_is(text::layout_offsets(located));
    }
    voice.to_errors(block_failure(located.error), loaded->path);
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
