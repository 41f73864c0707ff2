#include "editor/program.h"

#include "console/usage.h"
#include "editor/editor.h"

int run_program(Host& host, int argc, const char* const* argv) {
  switch (parse_arguments(argc, argv)) {
    case Request::help:
      print_usage(host.dialogue(), host.japanese_messages());
      return 0;
    case Request::version:
      print_version(host.dialogue());
      return 0;
    case Request::edit:
      break;
  }
  return run_editor(host.dialogue(), host.files());
}
