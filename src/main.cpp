// tamiro: edits the configuration block inside kx.exe in the current folder.
// It answers --help and --version and ignores any other argument; the
// dialogue runs on the standard streams.
#include "console/usage.h"
#include "editor/editor.h"
#include "host/host.h"
#include "target/config_block.h"

namespace {
Host* running_host = nullptr;  // for the one path that stops the program at once
}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<Host> host = open_host();
  running_host = host.get();
  set_fault_hook([] { running_host->flush(); });
  switch (requested(argc, argv)) {
    case Request::help:
      print_usage(host->dialogue(), host->japanese_messages());
      return 0;
    case Request::version:
      print_version(host->dialogue());
      return 0;
    case Request::edit:
      break;
  }
  return run_editor(host->dialogue(), host->files());
}
