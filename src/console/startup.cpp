#include "console/startup.h"

#include "console/messages.h"

void print_banner(Dialogue& dialogue) {
  for (const char* const* line = text::banner; **line != '\0'; ++line) dialogue.to_errors(*line);
}

std::string_view target_shown_path(const TargetImage& image, std::string_view path) {
  if (!image.looked_for().empty()) return image.looked_for();
  return path.empty() ? std::string_view("kx.exe") : path;
}

namespace {
std::string several_candidates_lines(const TargetImage& image, const NameInShiftJis& shown) {
  std::string lines = text::several_candidates_heading;
  for (const std::string& name : image.candidates()) lines += text::candidate_line(shown ? shown(name) : name);
  bool rename = image.path_cannot_choose();
  return lines + (rename ? text::several_candidates_renamed_way_out : text::several_candidates_way_out);
}

// The dialogue's own message for each failure of the load.
const char* load_message(LoadError error) {
  switch (error) {
    case LoadError::cannot_open:
    case LoadError::several_candidates:
      return text::target_open_failed;
    case LoadError::size_abnormal:
      return text::target_size_abnormal;
    case LoadError::out_of_memory:
      return text::out_of_memory;
    case LoadError::read_failed:
    case LoadError::none:
      break;
  }
  return text::target_read_failed;
}

// Each file an interrupted save left beside the target, what it holds where
// its name tells, and how to put it back where nothing has the target's
// name, else how to remove it. Nothing is done to it.
void tell_leftovers(Dialogue& dialogue, const TargetImage& image, const NameInShiftJis& shown) {
  auto in_shift_jis = [&](const std::string& name) { return shown ? shown(name) : name; };
  for (const Leftover& leftover : image.leftovers()) {
    dialogue.to_errors(text::leftover_line(leftover));
    dialogue.to_errors(text::leftover_holds_line(leftover.holds, in_shift_jis(leftover.path)));
    const std::vector<std::string>& restore = leftover.restore_commands;
    for (std::size_t line = 0; line < restore.size(); ++line) {
      std::string command = in_shift_jis(restore[line]);
      dialogue.to_errors(line == 0 ? text::leftover_restore(command) : text::leftover_restore_more(command));
    }
    if (!restore.empty()) continue;
    const std::vector<std::string>& commands = leftover.remove_commands;
    for (std::size_t line = 0; line < commands.size(); ++line) {
      std::string command = in_shift_jis(commands[line]);
      dialogue.to_errors(line == 0 ? text::leftover_removal(command) : text::leftover_removal_more(command));
    }
  }
}
}  // namespace

bool load_target(Dialogue& dialogue, FileSystem& files, TargetImage& image, std::string_view path,
                 const NameInShiftJis& shown) {
  LoadError error = image.load(files, path);
  // Before the load's own failure line, so that they are named even when
  // the target is missing.
  tell_leftovers(dialogue, image, shown);
  if (error == LoadError::none) return true;
  dialogue.to_errors(load_message(error));
  if (error == LoadError::several_candidates) {
    dialogue.to_errors(several_candidates_lines(image, shown));
    return false;
  }
  std::string_view name = target_shown_path(image, path);
  dialogue.to_errors(text::file_line(shown ? shown(name) : std::string(name)));
  dialogue.to_errors(text::load_reason(image.last_load_fault()));
  return false;
}

std::optional<LocatedBlock> check_block(Dialogue& dialogue, TargetImage& image) {
  LocatedBlock located = image.locate(dialogue.flush_before_fault());
  switch (located.error) {
    case LocateError::none:
      return located;
    case LocateError::no_signature:
      dialogue.to_errors(text::no_signature);
      break;
    case LocateError::no_end_marker:
      dialogue.to_errors(text::no_end_marker);
      break;
    case LocateError::layout_mismatch:
      dialogue.to_output(text::layout_offsets(located));
      dialogue.to_errors(text::layout_internal);
      dialogue.to_errors(text::layout_exepack);
      break;
    case LocateError::wrong_version:
      dialogue.to_errors(text::version_wrong);
      dialogue.to_errors(text::version_hint);
      break;
    case LocateError::count_abnormal:
      dialogue.to_errors(text::count_abnormal);
      break;
  }
  return std::nullopt;
}
