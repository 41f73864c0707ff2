#include "console/session_commands.h"

#include "console/messages.h"
#include "console/save_words.h"

namespace {
SaveFacts facts_of(const TargetImage& image) {
  SaveFacts facts{image.last_save_fault(), image.last_save_lost_privileges(), 0, image.last_save_retry_may_work(), {}};
  for (const Leftover& left : image.last_save_left()) facts.others_files.push_back(left.path);
  return facts;
}
}  // namespace

SaveError save_target(Dialogue& dialogue, FileSystem& files, TargetImage& image, const ShownPath& shown_path) {
  SaveError error = image.save(files);
  DialogueSaveWords words = dialogue_save_words(error, facts_of(image));
  if (!words.lines.empty()) dialogue.to_errors(words.lines);
  if (words.file_line_follows) {
    ShownName name = shown_path();
    dialogue.to_errors_ending_in(text::file_line(name.shift_jis), name);
  }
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
  if (save_wrote(error) && image.last_save_without_lock()) dialogue.to_errors(text::saved_without_lock);
  if (error != SaveError::none) {
    std::string reason = text::save_reason(image.last_save_fault());
    if (!reason.empty()) dialogue.to_errors(reason);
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
