#include "console/session_commands.h"

#include "console/messages.h"

bool save_target(Dialogue& dialogue, FileSystem& files, TargetImage& image, bool in_dialogue) {
  switch (image.save(files)) {
    case SaveError::none:
      return true;
    case SaveError::cannot_open:
      dialogue.to_errors(text::save_open_failed);
      return false;
    case SaveError::changed:
      dialogue.to_errors(text::target_changed);
      if (in_dialogue) dialogue.to_errors(text::target_changed_hint);
      return false;
    case SaveError::write_failed:
      dialogue.to_errors(text::save_write_failed);
      return false;
  }
  return false;
}

CommandResult cmd_quit(Dialogue& dialogue) {
  dialogue.to_errors(text::quit_notice);
  dialogue.to_errors(text::confirm);
  return dialogue.ask_yes_no() ? CommandResult::end_program : CommandResult::cancelled;
}

CommandResult cmd_write_back(Dialogue& dialogue, FileSystem& files, TargetImage& image) {
  dialogue.to_errors(text::write_back_notice);
  dialogue.to_errors(text::confirm);
  if (!dialogue.ask_yes_no()) return CommandResult::cancelled;
  if (!save_target(dialogue, files, image)) return CommandResult::cancelled;
  return CommandResult::end_program;
}
