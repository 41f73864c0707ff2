#include "console/session_commands.h"

#include "console/messages.h"

namespace {
void print_save_error(Dialogue& dialogue, SaveError error, const TargetImage& image, const ShownPath& shown_path) {
  switch (error) {
    case SaveError::none:
      break;
    case SaveError::cannot_open:
      dialogue.to_errors(text::save_open_failed);
      dialogue.to_errors(text::file_line(shown_path()));
      break;
    case SaveError::changed:
      dialogue.to_errors(text::target_changed);
      dialogue.to_errors(text::target_changed_hint);
      break;
    case SaveError::changed_during_save:
      dialogue.to_errors(text::target_changed_during_save);
      dialogue.to_errors(image.last_save_retry_may_work() ? text::retry_hint : text::target_changed_hint);
      break;
    case SaveError::others_file_moved:
      dialogue.to_errors(text::others_file_moved);
      for (const Leftover& left : image.last_save_left()) dialogue.to_errors(text::others_file_line(left.path));
      break;
    case SaveError::write_failed:
      dialogue.to_errors(text::save_write_failed);
      dialogue.to_errors(text::file_line(shown_path()));
      break;
    case SaveError::unconfirmed:
      dialogue.to_errors(text::save_unconfirmed);
      dialogue.to_errors(text::file_line(shown_path()));
      break;
    case SaveError::privileges_lost:
      dialogue.to_errors(text::saved_privileges_lost);
      dialogue.to_errors(text::lost_privileges_line(image.last_save_lost_privileges()));
      break;
  }
}
}  // namespace

SaveError save_target(Dialogue& dialogue, FileSystem& files, TargetImage& image, const ShownPath& shown_path) {
  SaveError error = image.save(files);
  print_save_error(dialogue, error, image, shown_path);
  if (error != SaveError::others_file_moved) {
    // The old copy, which could not be removed: said now, not at the next load.
    for (const Leftover& left : image.last_save_left()) {
      dialogue.to_errors(text::old_copy_left);
      for (std::size_t line = 0; line < left.remove_commands.size(); ++line) {
        const std::string& command = left.remove_commands[line];
        dialogue.to_errors(line == 0 ? text::leftover_removal(command) : text::leftover_removal_more(command));
      }
    }
  }
  bool written = error == SaveError::none || error == SaveError::unconfirmed || error == SaveError::privileges_lost;
  if (written && image.last_save_without_lock()) dialogue.to_errors(text::saved_without_lock);
  if (error != SaveError::none) {
    if (const char* reason = text::save_reason(image.last_save_fault())) dialogue.to_errors(reason);
    if (image.last_save_lock_holder() > 0) dialogue.to_errors(text::lock_holder_line(image.last_save_lock_holder()));
  }
  return error;
}

CommandResult cmd_quit(Dialogue& dialogue, const TargetImage& image) {
  // Before the notice, never between its lines: what a save took from the file.
  if (image.lost_privileges().any()) {
    dialogue.to_errors(text::saved_privileges_lost);
    dialogue.to_errors(text::lost_privileges_line(image.lost_privileges()));
  }
  dialogue.to_errors(text::quit_notice);
  dialogue.to_errors(text::confirm);
  return dialogue.ask_yes_no() ? CommandResult::end_program : CommandResult::cancelled;
}

CommandResult cmd_write_back(Dialogue& dialogue, FileSystem& files, TargetImage& image, const ShownPath& shown_path) {
  dialogue.to_errors(text::write_back_notice);
  dialogue.to_errors(text::confirm);
  if (!dialogue.ask_yes_no()) return CommandResult::cancelled;
  switch (save_target(dialogue, files, image, shown_path)) {
    case SaveError::none:
      return CommandResult::end_program;
    case SaveError::unconfirmed:
    case SaveError::privileges_lost:
      return CommandResult::done;  // written: no command was cancelled, and the session goes on
    default:
      return CommandResult::cancelled;
  }
}
