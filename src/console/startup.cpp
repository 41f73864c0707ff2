#include "console/startup.h"

#include "console/messages.h"

void print_banner(Dialogue& dialogue) {
  for (const char* const* line = text::banner; **line != '\0'; ++line) dialogue.to_errors(*line);
}

namespace {
std::string several_candidates_line(const std::vector<std::string>& names, const NameInShiftJis& shown) {
  std::string line = text::several_candidates_heading;
  for (const std::string& name : names) line += " " + (shown ? shown(name) : name);
  return line + "\n";
}
}  // namespace

bool load_target(Dialogue& dialogue, FileSystem& files, TargetImage& image, std::string_view path,
                 const NameInShiftJis& shown) {
  switch (image.load(files, path)) {
    case LoadError::none:
      for (const Leftover& leftover : image.leftovers()) {
        dialogue.to_errors(text::leftover_line(leftover));
        std::string command = shown ? shown(leftover.remove_command) : leftover.remove_command;
        dialogue.to_errors(text::leftover_removal + command + "\n");
      }
      return true;
    case LoadError::cannot_open:
      dialogue.to_errors(text::target_open_failed);
      return false;
    case LoadError::several_candidates:
      dialogue.to_errors(text::target_open_failed);
      dialogue.to_errors(several_candidates_line(image.candidates(), shown));
      return false;
    case LoadError::size_abnormal:
      dialogue.to_errors(text::target_size_abnormal);
      return false;
    case LoadError::out_of_memory:
      dialogue.to_errors(text::out_of_memory);
      return false;
    case LoadError::read_failed:
      dialogue.to_errors(text::target_read_failed);
      return false;
  }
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
