#include "console/usage.h"

#include <string_view>

#include "console/messages.h"

#ifndef TAMIRO_VERSION
#error "TAMIRO_VERSION is the project's version"
#endif

Request parse_arguments(int argc, const char* const* argv) {
  if (argc < 2) return Request::edit;
  std::string_view first = argv[1];
  if (first == "--help") return Request::help;
  if (first == "--version") return Request::version;
  return Request::edit;
}

void print_usage(Dialogue& dialogue, bool japanese) {
  for (const char* const* line = japanese ? text::usage_japanese : text::usage_english; **line != '\0'; ++line) {
    dialogue.to_output(*line);
  }
}

void print_version(Dialogue& dialogue) { dialogue.to_output("tamiro " TAMIRO_VERSION "\n"); }
