#include "console/usage.h"

#include <optional>
#include <string_view>

#include "console/long_option.h"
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

struct NamedRequest {
  LongOption option;
  Request request;
};

constexpr NamedRequest long_options[] = {
    {{"help"}, Request::help},  {{"version"}, Request::version},   {{"dump"}, Request::dump},
    {{"load", true}, Request::load}, {{"edit"}, Request::edit},
};

std::vector<LongOption> long_option_table() {
  std::vector<LongOption> table;
  for (const NamedRequest& named : long_options) table.push_back(named.option);
  return table;
}

// "--du (--dump, --dumb)": what was given, then what it may stand for.
std::string with_candidates(std::string_view given, const std::vector<std::string_view>& candidates) {
  std::string shown = std::string(given) + " (";
  const char* separator = "";
  for (std::string_view candidate : candidates) {
    shown += separator;
    shown += "--";
    shown += candidate;
    separator = ", ";
  }
  return shown + ")";
}

// One option; a --load without "=FILE" takes the next argument as its file.
// Returns false with `line` refused.
bool take_option(const std::string& argument, std::vector<std::string>::const_iterator& at,
                 std::vector<std::string>::const_iterator end, Conventions conventions, CommandLine& line) {
  Request request = Request::usage_error;
  std::optional<std::string> value;
  // -h is what many users try first.
  if (argument == "-h" || is_slash_help(argument, conventions)) {
    request = Request::help;
  } else if (argument.starts_with("--")) {
    std::string_view given(argument);
    given.remove_prefix(2);
    OptionMatch match = match_long_option(given, long_option_table());
    if (match.outcome == OptionMatch::Outcome::ambiguous) {
      line = refused(UsageError::ambiguous_option, with_candidates(argument.substr(0, argument.find('=')), match.candidates));
      return false;
    }
    if (match.outcome == OptionMatch::Outcome::found) {
      const NamedRequest& named = long_options[match.index];
      if (match.value_given && !named.option.takes_value) {
        line = refused(UsageError::value_not_taken, "--" + std::string(named.option.name));
        return false;
      }
      request = named.request;
      if (match.value_given) value = std::string(match.value);
    }
  }
  if (request == Request::usage_error) {
    line = refused(UsageError::unknown_option, argument);
    return false;
  }
  if (line.request != Request::dialogue) {
    line = refused(UsageError::two_requests);
    return false;
  }
  line.request = request;
  if (request != Request::load) return true;
  if (!value) {
    if (++at == end) {
      line = refused(UsageError::no_file);
      return false;
    }
    value = *at;
  }
  if (value->empty()) {
    line = refused(UsageError::no_file);
    return false;
  }
  line.load_file = *value;
  return true;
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
      if (!take_option(argument, at, arguments.end(), conventions, line)) return line;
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
    case UsageError::ambiguous_option:
      return text::ambiguous_option();
    case UsageError::value_not_taken:
      return text::value_not_taken();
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

void print_version(OwnVoice& voice) { voice.output_as_is(text::version_lines(TAMIRO_VERSION)); }
