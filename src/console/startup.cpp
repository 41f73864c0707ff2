#include "console/startup.h"

#include "console/load_words.h"
#include "console/messages.h"

void print_banner(Dialogue& dialogue) {
  for (const char* const* line = text::banner; **line != '\0'; ++line) dialogue.to_errors(*line);
}

std::string_view target_shown_path(const TargetImage& image, std::string_view path) {
  if (!image.looked_for().empty()) return image.looked_for();
  return path.empty() ? std::string_view("kx.exe") : path;
}

namespace {
ShownName shown_name(std::string_view name, const NameInShiftJis& shown) {
  return {shown ? shown(name) : std::string(name), std::string(name)};
}

void tell_several_candidates(Dialogue& dialogue, const std::vector<std::string>& names, const NameInShiftJis& shown) {
  dialogue.to_errors(text::several_candidates_heading);
  for (const std::string& name : names) {
    ShownName candidate = shown_name(name, shown);
    dialogue.to_errors_ending_in(text::candidate_line(candidate.shift_jis), candidate);
  }
  dialogue.to_errors(text::several_candidates_way_out);
}

// Each file an interrupted save left beside the target, and how to remove it.
void tell_leftovers(Dialogue& dialogue, const TargetImage& image, const NameInShiftJis& shown) {
  for (const Leftover& leftover : image.leftovers()) {
    dialogue.to_errors(text::leftover_line(leftover));
    const std::vector<std::string>& commands = leftover.remove_commands;
    for (std::size_t line = 0; line < commands.size(); ++line) {
      ShownName command = shown_name(commands[line], shown);
      dialogue.to_errors_ending_in(
          line == 0 ? text::leftover_removal(command.shift_jis) : text::leftover_removal_more(command.shift_jis), command);
    }
  }
}
}  // namespace

bool load_target(Dialogue& dialogue, FileSystem& files, TargetImage& image, std::string_view path,
                 const NameInShiftJis& shown) {
  LoadError error = image.load(files, path);
  if (error == LoadError::none) {
    tell_leftovers(dialogue, image, shown);
    return true;
  }
  dialogue.to_errors(dialogue_load_message(error));
  if (error == LoadError::several_candidates) {
    tell_several_candidates(dialogue, image.candidates(), shown);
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
