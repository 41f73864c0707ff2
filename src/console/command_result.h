// What a command handler reports to the command loop.
#pragma once

enum class CommandResult {
  done,         // completed, or ended after its own messages
  cancelled,    // refused or cancelled: the loop prints the cancellation line
  end_program,  // the run is over with success
};
