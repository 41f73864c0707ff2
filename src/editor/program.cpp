#include "editor/program.h"

#include "console/messages.h"
#include "console/usage.h"
#include "editor/editor.h"
#include "editor/list_modes.h"

namespace {
int run(Host& host, int argc, char** argv) {
  Conventions conventions = host.conventions();
  CommandLine line = parse_arguments(host.arguments(argc, argv), conventions);
  // The modes that save report a finished save as done, whoever stopped
  // reading; the others end on a broken pipe, as filters do.
  if (line.request == Request::dialogue || line.request == Request::load || line.request == Request::edit) {
    host.keep_running_on_broken_pipes();
  }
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
    case Request::dump:
      return run_dump(host, line.path);
    case Request::load:
      return run_load(host, line.load_file, line.path);
    case Request::edit:
      return run_edit(host, line.path);
    case Request::dialogue:
      break;
  }
  return run_editor(host.dialogue(), host.files(), line.path);
}
}  // namespace

// A run that did its work but could not write all of its output ends with
// status 3, and says so where standard error still works; statuses 1 and 2
// keep their meaning.
int run_program(Host& host, int argc, char** argv) {
  int status = run(host, argc, argv);
  host.console().flush();
  if (status == 0 && host.console().lost_output()) {
    host.dialogue().to_errors(host.japanese_messages() ? text::output_lost_japanese : text::output_lost_english);
    host.console().flush();
    status = 3;
  }
  host.before_closing();
  return status;
}
