#include "console/session_commands.h"

#include "console/messages.h"
#include "console/save_words.h"

SaveError save_target(Dialogue& dialogue, FileSystem& files, TargetImage& image, const ShownPath& shown_path) {
  SaveError error = image.save(files);
  SaveFacts facts{image.last_save_fault(), image.last_save_lost_privileges(), 0};
  DialogueSaveWords words = dialogue_save_words(error, facts);
  if (!words.lines.empty()) dialogue.to_errors(words.lines);
  if (words.file_line_follows) {
    ShownName name = shown_path();
    dialogue.to_errors_ending_in(text::file_line(name.shift_jis), name);
  }
  if (save_wrote(error) && image.last_save_without_lock()) dialogue.to_errors(text::saved_without_lock);
  if (error != SaveError::none) {
    if (const char* reason = text::save_reason(image.last_save_fault())) dialogue.to_errors(reason);
  }
  return error;
}

CommandResult cmd_quit(Dialogue& dialogue) {
  dialogue.to_errors(text::quit_notice);
  dialogue.to_errors(text::confirm);
  return dialogue.ask_yes_no() ? CommandResult::end_program : CommandResult::cancelled;
}

CommandResult cmd_write_back(Dialogue& dialogue, FileSystem& files, TargetImage& image, const ShownPath& shown_path) {
  dialogue.to_errors(text::write_back_notice);
  dialogue.to_errors(text::confirm);
  if (!dialogue.ask_yes_no()) return CommandResult::cancelled;
  if (save_target(dialogue, files, image, shown_path) != SaveError::none) return CommandResult::cancelled;
  return CommandResult::end_program;
}
