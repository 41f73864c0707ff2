#include "editor/program.h"

#include "console/usage.h"
#include "editor/editor.h"

namespace {
int run(Host& host, int argc, char** argv) {
  Conventions conventions = host.conventions();
  CommandLine line = parse_arguments(host.arguments(argc, argv), conventions);
  switch (line.request) {
    case Request::usage_error:
      print_usage_error(host.dialogue(), line, host.japanese_messages(), conventions);
      return 2;
    case Request::help:
      print_usage(host.dialogue(), host.japanese_messages(), conventions);
      return 0;
    case Request::version:
      print_version(host.dialogue());
      return 0;
    case Request::edit:
      break;
  }
  return run_editor(host.dialogue(), host.files(), line.path);
}
}  // namespace

int run_program(Host& host, int argc, char** argv) {
  int status = run(host, argc, argv);
  host.console().flush();
  host.before_closing();
  return status;
}
