/*
 * Asks until a nickname fits the limit, and writes it into the block only once it is confirmed.
 */
#include "editing/nickname.h"

#include <optional>
#include <string>

#include "console/messages.h"

CommandResult cmd_nickname(Dialogue& dialogue, ConfigBlock& block) {
  dialogue.to_errors(text::nickname_prompt);
  dialogue.to_errors(text::nickname_limit_prompt);
  std::optional<std::string> nickname = dialogue.read_line();
  while (nickname && nickname->size() > layout::nickname_max) {
    dialogue.to_errors(text::nickname_too_long);
    nickname = dialogue.read_line();
  }
  // Both cases leave the loop above: the end of input gives no line, and an empty one passes the
  // length test.
  if (!nickname || nickname->empty()) return CommandResult::cancelled;
  dialogue.to_errors(text::nickname_confirm(*nickname));
  if (!dialogue.ask_yes_no()) return CommandResult::cancelled;
  block.nickname().assign(*nickname);
  return CommandResult::done;
}
