// tamiro: edits the configuration block inside kx.exe in the current folder.
// It takes no arguments; the dialogue runs on the standard streams.
#include "console/command_loop.h"
#include "console/host_console.h"
#include "target/file_system.h"

int main() {
  HostConsole console;  // flushes both output streams when it goes
  return run_editor(console.dialogue(), host_file_system());
}
