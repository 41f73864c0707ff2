#include "console/startup.h"

#include "console/load_words.h"
#include "console/messages.h"

void print_banner(Dialogue& dialogue) {
  // The list ends at an empty string, not at a null pointer, so a blank banner line written as ""
  // would cut it short.
  for (const char* const* line = text::banner; **line != '\0'; ++line) dialogue.to_errors(*line);
}

// The result is a view that owns nothing: use it only while the image and the path's text are
// alive and unchanged.
std::string_view target_shown_path(const TargetImage& image, std::string_view path) {
  if (!image.looked_for().empty()) return image.looked_for();
  return path.empty() ? std::string_view("kx.exe") : path;
}

namespace {
ShownName shown_name(std::string_view name, const NameInShiftJis& shown) {
  return {shown ? shown(name) : std::string(name), std::string(name)};
}

// A line that ends in a name: the name shown as the dialogue shows names.
void tell_ending_in(Dialogue& dialogue, std::string (*line)(std::string_view), const ShownName& name) {
  dialogue.to_errors_ending_in(line(name.shift_jis), name);
}

void tell_several_candidates(Dialogue& dialogue, const TargetImage& image, const NameInShiftJis& shown) {
  dialogue.to_errors(text::several_candidates_heading);
  for (const std::string& name : image.candidates()) tell_ending_in(dialogue, text::candidate_line, shown_name(name, shown));
  bool rename = image.path_cannot_choose();
  dialogue.to_errors(rename ? text::several_candidates_renamed_way_out : text::several_candidates_way_out);
}

// Each file an interrupted save left beside the target, what it holds where
// its name tells, and how to put it back where nothing has the target's
// name, else how to remove it. Nothing is done to it.
void tell_leftovers(Dialogue& dialogue, const TargetImage& image, const NameInShiftJis& shown) {
  for (const Leftover& leftover : image.leftovers()) {
    dialogue.to_errors(text::leftover_line(leftover));
    ShownName path = shown_name(leftover.path, shown);
    dialogue.to_errors_ending_in(text::leftover_holds_line(leftover.holds, path.shift_jis), path);
    const std::vector<std::string>& restore = leftover.restore_commands;
    for (std::size_t line = 0; line < restore.size(); ++line) {
      tell_ending_in(dialogue, line == 0 ? text::leftover_restore : text::leftover_restore_more,
                     shown_name(restore[line], shown));
    }
    if (!restore.empty()) continue;
    const std::vector<std::string>& commands = leftover.remove_commands;
    for (std::size_t line = 0; line < commands.size(); ++line) {
      tell_ending_in(dialogue, line == 0 ? text::leftover_removal : text::leftover_removal_more,
                     shown_name(commands[line], shown));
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
  dialogue.to_errors(dialogue_load_message(error));
  if (error == LoadError::several_candidates) {
    tell_several_candidates(dialogue, image, shown);
    return false;
  }
  ShownName name = shown_name(target_shown_path(image, path), shown);
  dialogue.to_errors_ending_in(text::file_line(name.shift_jis), name);
  dialogue.to_errors(text::load_reason(image.last_load_fault()));
  return false;
}

std::optional<LocatedBlock> check_block(Dialogue& dialogue, TargetImage& image) {
  LocatedBlock located = image.locate(dialogue.flush_before_fault());
  if (located.error == LocateError::none) return located;
  BlockLines said = dialogue_block_lines(located.error);
  if (said.offsets_first) dialogue.to_output(text::layout_offsets(located));
  dialogue.to_errors(said.lines);
  return std::nullopt;
}
