#include "editor/editor.h"

#include <optional>

#include "console/command_loop.h"
#include "console/help.h"
#include "console/session_commands.h"
#include "console/startup.h"
#include "editing/definitions.h"
#include "editing/listing.h"
#include "editing/nickname.h"

int run_dialogue(Dialogue& dialogue, FileSystem& files, std::string_view path, const NameInShiftJis& shown) {
  print_banner(dialogue);
  TargetImage image;
  if (!load_target(dialogue, files, image, path, shown)) return 1;
  std::optional<LocatedBlock> located = check_block(dialogue, image);
  if (!located) return 1;
  ConfigBlock block = located->block;
  if (located->nickname_needed) cmd_nickname(dialogue, block);
  // Made only for a failed save's message: showing a name may open a converter.
  auto shown_path = [&] {
    std::string_view name = target_shown_path(image, path);
    return ShownName{shown ? shown(name) : std::string(name), std::string(name)};
  };
  const Command command_table[] = {
      {'L', [&](std::string_view argument) { return cmd_list(dialogue, block, argument); }},
      {'I', [&](std::string_view argument) { return cmd_insert(dialogue, block, argument); }},
      {'D', [&](std::string_view argument) { return cmd_delete(dialogue, block, argument); }},
      {'O', [&](std::string_view argument) { return cmd_overwrite(dialogue, block, argument); }},
      {'N', [&](std::string_view) { return cmd_nickname(dialogue, block); }},
      {'E', [&](std::string_view) { return cmd_write_back(dialogue, files, image, shown_path); }},
      {'Q', [&](std::string_view) { return cmd_quit(dialogue, image); }},
      {'?', [&](std::string_view) { return print_help(dialogue); }},
  };
  return run_command_loop(dialogue, command_table);
}
