#include "console/usage.h"

#include <string_view>

#include "console/messages.h"
#include "target/file_system.h"

#ifndef TAMIRO_VERSION
#error "TAMIRO_VERSION is the project's version"
#endif

namespace {

CommandLine refused(UsageError error, std::string offending = {}) {
  return {Request::usage_error, {}, {}, error, std::move(offending)};
}

// Where options may start with a slash (Windows), /?, /h and /help ask for
// help, in any case, as Windows programs take them.
bool is_slash_help(std::string_view argument, Conventions conventions) {
  if (!conventions.slash_help) return false;
  return argument == "/?" || same_but_for_ascii_case(argument, "/h") || same_but_for_ascii_case(argument, "/help");
}

// The request an option names, or usage_error for one tamiro does not know.
Request option_request(std::string_view option, Conventions conventions) {
  if (option == "--help" || is_slash_help(option, conventions)) return Request::help;
  if (option == "--version") return Request::version;
  if (option == "--dump") return Request::dump;
  if (option == "--load") return Request::load;
  if (option == "--edit") return Request::edit;
  return Request::usage_error;
}

bool is_option(std::string_view argument, Conventions conventions) {
  return argument.starts_with('-') || is_slash_help(argument, conventions);
}

using Lines = const char* const*;

void print_lines(void (Dialogue::*print)(std::string_view), Dialogue& dialogue, Lines lines) {
  for (; **lines != '\0'; ++lines) (dialogue.*print)(*lines);
}

void print_usage_to(void (Dialogue::*print)(std::string_view), Dialogue& dialogue, bool japanese,
                    Conventions conventions) {
  bool windows = conventions.readme;  // the host whose texts are README.txt's
  if (japanese) {
    for (Lines part : {text::usage_japanese_head, windows ? text::usage_japanese_place_windows : text::usage_japanese_place_posix,
                       text::usage_japanese_commands, windows ? text::usage_japanese_text_windows : text::usage_japanese_text_posix,
                       text::usage_japanese_status}) {
      print_lines(print, dialogue, part);
    }
  } else {
    for (Lines part : {text::usage_english_head, windows ? text::usage_english_place_windows : text::usage_english_place_posix,
                       text::usage_english_commands, windows ? text::usage_english_text_windows : text::usage_english_text_posix,
                       text::usage_english_status}) {
      print_lines(print, dialogue, part);
    }
  }
  if (japanese) {
    (dialogue.*print)(conventions.readme ? text::usage_japanese_readme : text::usage_japanese_manual);
  } else {
    (dialogue.*print)(conventions.readme ? text::usage_english_readme : text::usage_english_manual);
  }
}

}  // namespace

CommandLine parse_arguments(const std::vector<std::string>& arguments, Conventions conventions) {
  CommandLine line;
  bool options_ended = false;
  bool path_given = false;
  for (auto at = arguments.begin(); at != arguments.end(); ++at) {
    const std::string& argument = *at;
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && argument != "-" && is_option(argument, conventions)) {
      if (path_given) return refused(UsageError::option_after_path);
      Request request = option_request(argument, conventions);
      if (request == Request::usage_error) return refused(UsageError::unknown_option, argument);
      if (line.request != Request::dialogue) return refused(UsageError::two_requests);
      line.request = request;
      if (request == Request::load) {
        if (++at == arguments.end()) return refused(UsageError::no_file);
        line.load_file = *at;
      }
    } else {
      if (argument == "-") return refused(UsageError::dash_path);
      if (path_given) return refused(UsageError::second_path);
      line.path = argument;
      path_given = true;
    }
  }
  return line;
}

void print_usage(Dialogue& dialogue, bool japanese, Conventions conventions) {
  print_usage_to(&Dialogue::to_output, dialogue, japanese, conventions);
}

void print_usage_error(Dialogue& dialogue, const CommandLine& line, bool japanese, Conventions conventions) {
  switch (line.error) {
    case UsageError::unknown_option:
      dialogue.to_errors(text::unknown_option(line.offending, japanese));
      break;
    case UsageError::option_after_path:
      dialogue.to_errors(japanese ? text::option_after_path_japanese : text::option_after_path_english);
      break;
    case UsageError::second_path:
      dialogue.to_errors(japanese ? text::second_path_japanese : text::second_path_english);
      break;
    case UsageError::two_requests:
      dialogue.to_errors(japanese ? text::two_requests_japanese : text::two_requests_english);
      break;
    case UsageError::no_file:
      dialogue.to_errors(japanese ? text::no_file_japanese : text::no_file_english);
      break;
    case UsageError::dash_path:
      dialogue.to_errors(japanese ? text::dash_path_japanese : text::dash_path_english);
      break;
    case UsageError::none:
      break;
  }
  print_usage_to(&Dialogue::to_errors, dialogue, japanese, conventions);
}

void print_version(Dialogue& dialogue) { dialogue.to_output("tamiro " TAMIRO_VERSION "\n"); }
