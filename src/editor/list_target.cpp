#include "editor/list_target.h"

#include <algorithm>
#include <cstddef>

#include "console/startup.h"

namespace {

static_assert(static_cast<std::size_t>(ListError::overline) + 1 == text::list_problem_count,
              "a message for each problem of a list text");

// The names that differ only in case, a line each, and the way out.
std::string candidate_names(const OwnVoice& voice, const std::vector<std::string>& names) {
  std::string listed;
  for (const std::string& name : names) listed += voice.said(text::candidate(), name);
  return listed + voice.said(text::candidates_way_out());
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

// The entries that differ: the nickname, and the definitions that one
// list has and the other has not, a changed one counted once (a removal
// moves the rest up, and they are no change). Definitions only put in
// another order count by the slots that changed.
int entries_changed(const DefinitionList& before, const DefinitionList& after) {
  int changed = before.nickname != after.nickname ? 1 : 0;
  std::vector<bool> matched(after.definitions.size(), false);
  int removed = 0;
  for (const Definition& definition : before.definitions) {
    std::size_t at = 0;
    while (at < after.definitions.size() && (matched[at] || !(after.definitions[at] == definition))) ++at;
    if (at == after.definitions.size()) {
      ++removed;
    } else {
      matched[at] = true;
    }
  }
  int added = static_cast<int>(std::count(matched.begin(), matched.end(), false));
  int differing = std::max(removed, added);
  if (differing == 0) {
    for (std::size_t at = 0; at < before.definitions.size(); ++at) {
      if (!(before.definitions[at] == after.definitions[at])) ++differing;
    }
  }
  return changed + differing;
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
    case SaveError::write_failed:
      break;
  }
  user.tell(text::save_failed(fault), target.path);
  return 1;
}

}  // namespace

std::unique_ptr<LoadedTarget> load_target(Host& host, OwnVoice& voice, std::string_view path) {
  auto loaded = std::make_unique<LoadedTarget>();
  LoadError error = loaded->image.load(host.files(), path);
  loaded->path = target_shown_path(loaded->image, path);
  loaded->given_path = path;
  if (error != LoadError::none) {
    std::string said = voice.said(load_failure(loaded->image, error), loaded->path);
    if (error == LoadError::several_candidates) said += candidate_names(voice, loaded->image.candidates());
    voice.errors_as_is(said);
    return nullptr;
  }
  for (const Leftover& leftover : loaded->image.leftovers()) {
    const std::vector<std::string>& commands = leftover.remove_commands;
    voice.to_errors(text::leftover_found(leftover), commands.empty() ? std::string() : commands.front());
    for (std::size_t line = 1; line < commands.size(); ++line) voice.errors_as_is("  " + voice.shown(commands[line]) + "\n");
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
