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
  // -h is what many users try first.
  if (option == "--help" || option == "-h" || is_slash_help(option, conventions)) return Request::help;
  if (option == "--version") return Request::version;
  if (option == "--dump") return Request::dump;
  if (option == "--load") return Request::load;
  if (option == "--edit") return Request::edit;
  return Request::usage_error;
}

bool is_option(std::string_view argument, Conventions conventions) {
  return argument.starts_with('-') || is_slash_help(argument, conventions);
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

void print_usage(OwnVoice& voice, Conventions conventions) { voice.to_output(text::usage(conventions.readme)); }

namespace {
OwnText what_is_wrong(UsageError error) {
  switch (error) {
    case UsageError::unknown_option:
      return text::unknown_option();
    case UsageError::option_after_path:
      return text::option_after_path();
    case UsageError::second_path:
      return text::second_path();
    case UsageError::two_requests:
      return text::two_requests();
    case UsageError::no_file:
      return text::no_file();
    case UsageError::dash_path:
      return text::dash_path();
    case UsageError::none:
      break;
  }
  return {};
}
}  // namespace

// What is wrong, the synopsis and where to read more: a line or three that
// stay on screen, not the whole usage.
void print_usage_error(OwnVoice& voice, const CommandLine& line) {
  voice.to_errors(what_is_wrong(line.error), line.offending);
  voice.to_errors(text::usage_synopsis());
}

void print_version(OwnVoice& voice) { voice.output_as_is("tamiro " TAMIRO_VERSION "\n"); }
