#include "console/command_loop.h"

#include <string>
#include <string_view>

#include "console/messages.h"
#include "console/startup.h"
#include "editing/definitions.h"
#include "editing/listing.h"
#include "editing/nickname.h"

namespace {

// What one run works on: the dialogue, the target image and its block.
struct Editor {
  Dialogue& dialogue;
  FileSystem& files;
  TargetImage image;
  ConfigBlock block;
};

using Handler = CommandResult (*)(Editor& editor, std::string_view argument);

struct Command {
  char key;  // an upper-case letter or '?'
  Handler handler;
};

CommandResult print_help(Editor& editor, std::string_view) {
  for (const char* const* line = text::help; **line != '\0'; ++line) editor.dialogue.say(*line);
  return CommandResult::done;
}

CommandResult cmd_quit(Editor& editor, std::string_view) {
  editor.dialogue.say(text::quit_notice);
  editor.dialogue.say(text::confirm);
  return editor.dialogue.ask_yes_no() ? CommandResult::end_program : CommandResult::cancelled;
}

CommandResult cmd_write_back(Editor& editor, std::string_view) {
  editor.dialogue.say(text::write_back_notice);
  editor.dialogue.say(text::confirm);
  if (!editor.dialogue.ask_yes_no()) return CommandResult::cancelled;
  // A failed save keeps the image in memory, so the user can try again or quit.
  if (!save_target(editor.dialogue, editor.files, editor.image)) return CommandResult::cancelled;
  return CommandResult::end_program;
}

const Command command_table[] = {
    {'L', [](Editor& e, std::string_view a) { return cmd_list(e.dialogue, e.block, a); }},
    {'I', [](Editor& e, std::string_view a) { return cmd_insert(e.dialogue, e.block, a); }},
    {'D', [](Editor& e, std::string_view a) { return cmd_delete(e.dialogue, e.block, a); }},
    {'O', [](Editor& e, std::string_view a) { return cmd_overwrite(e.dialogue, e.block, a); }},
    {'N', [](Editor& e, std::string_view) { return cmd_nickname(e.dialogue, e.block); }},
    {'E', cmd_write_back},
    {'Q', cmd_quit},
    {'?', print_help},
};

// The first byte, taken as signed and upper-cased in ASCII only, picks the
// command; a byte of 0x80 or more is negative and so matches no key.
const Command* find_command(std::string_view line) {
  if (line.empty()) return nullptr;
  int key = to_upper_ascii(static_cast<signed char>(line[0]));
  for (const Command& command : command_table) {
    if (command.key == key) return &command;
  }
  return nullptr;
}

// Runs one command line; false when the run is over.
bool run_command(Editor& editor, std::string_view line) {
  if (const Command* command = find_command(line)) {
    CommandResult result = command->handler(editor, line.substr(1));
    if (result == CommandResult::end_program) return false;
    if (result == CommandResult::cancelled) editor.dialogue.say(text::command_cancelled);
  }
  editor.dialogue.say(text::blank_line);
  return true;
}

}  // namespace

int run_editor(Dialogue& dialogue, FileSystem& files) {
  Editor editor{dialogue, files, {}, {}};
  print_banner(dialogue);
  if (!load_target(dialogue, files, editor.image)) return 1;
  std::optional<LocatedBlock> located = find_block(dialogue, editor.image);
  if (!located) return 1;
  editor.block = located->block;
  if (located->nickname_needed) cmd_nickname(dialogue, editor.block);
  for (;;) {
    dialogue.say(text::command_prompt);
    std::optional<std::string> line = dialogue.read_line();
    if (!line) {
      dialogue.say(text::input_error);
      return 1;
    }
    if (!run_command(editor, *line)) return 0;
  }
}
