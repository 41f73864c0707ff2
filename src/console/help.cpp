#include "console/help.h"

#include "console/messages.h"

CommandResult print_help(Dialogue& dialogue) {
  for (const char* const* line = text::help; **line != '\0'; ++line) dialogue.to_errors(*line);
  return CommandResult::done;
}
