// tamiro: edits the configuration block inside kx.exe in the current folder.
// It answers --help and --version and ignores any other argument; the
// dialogue runs on the standard streams.
#include "console/command_loop.h"
#include "console/host_console.h"
#include "console/usage.h"
#include "target/file_system.h"

int main(int argc, char** argv) {
  HostConsole console;  // flushes both output streams when it goes
  switch (requested(argc, argv)) {
    case Request::help:
      print_usage(console.dialogue(), HostConsole::japanese());
      return 0;
    case Request::version:
      print_version(console.dialogue());
      return 0;
    case Request::edit:
      break;
  }
  return run_editor(console.dialogue(), host_file_system());
}
