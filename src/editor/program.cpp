#include "editor/program.h"

#include <memory>

#include "console/messages.h"
#include "console/own_voice.h"
#include "console/shown_name.h"
#include "console/usage.h"
#include "editor/editor.h"
#include "editor/list_modes.h"
#include "console/shift_jis_transcoders.h"

namespace {
// The modes that are no dialogue, in tamiro's own voice.
int run_outside_the_dialogue(Host& host, const CommandLine& line, OwnVoice& voice) {
  Conventions conventions = host.conventions();
  switch (line.request) {
    case Request::usage_error:
      print_usage_error(voice, line);
      return 2;
    case Request::help:
      print_usage(voice, conventions);
      return 0;
    case Request::version:
      print_version(voice);
      return 0;
    case Request::dump:
      return run_dump(host, voice, line.path);
    case Request::load:
      return run_load(host, voice, line.load_file, line.path);
    case Request::edit:
      return run_edit(host, voice, line.path);
    case Request::dialogue:
      break;
  }
  return 1;
}

// A run that did its work but could not write all of its output ends with
// status 3, and says so where standard error still works; statuses 1 and 2
// keep their meaning.
int after_lost_output(Host& host, int status, OwnVoice* voice) {
  host.console().flush();
  if (status != 0 || !host.console().lost_output()) return status;
  OwnText lost = text::output_lost(host.console().lost_output_fault());
  if (voice != nullptr) {
    voice->to_errors(lost);
  } else {
    host.dialogue().to_errors(lost.in(host.japanese_messages()));
  }
  host.console().flush();
  return 3;
}
}  // namespace

int run_program(Host& host, int argc, char** argv) {
  CommandLine line = parse_arguments(host.arguments(argc, argv), host.conventions());
  // The modes that save report a finished save as done, whoever stopped
  // reading; the others end on a broken pipe, as filters do.
  if (line.request == Request::dialogue || line.request == Request::load || line.request == Request::edit) {
    host.keep_running_on_broken_pipes();
  }
  int status = 0;
  if (line.request == Request::dialogue && !host.unconverted_terminal_charset().empty()) {
    // Nothing typed could be stored faithfully, nor anything shown.
    host.dialogue().to_errors(text::terminal_unconverted(host.unconverted_terminal_charset()));
    status = 1;
  } else if (line.request == Request::dialogue) {
    // Only where the user reads it: a redirected stream keeps its bytes.
    if (host.console().errors_at_terminal() && !host.terminal_charset_without_japanese().empty()) {
      host.console().errors_as_is(text::terminal_without_japanese(host.terminal_charset_without_japanese()));
    }
    // A name the dialogue shows is in the user's encoding; the converter is
    // opened only once a name is shown, which is rare.
    std::unique_ptr<Transcoder> from_utf8;
    auto shown = [&host, &from_utf8](std::string_view name) {
      if (!from_utf8 && !host.shift_jis_texts()) from_utf8 = open_utf8_to_shift_jis();
      return shift_jis_name(name, from_utf8.get());
    };
    status = after_lost_output(host, run_dialogue(host.dialogue(), host.files(), line.path, shown), nullptr);
  } else {
    // A locale of another set is reached through the bridge, as the dialogue
    // is; where there is none, the texts fall back to English, whose ASCII
    // every set holds, the user's lines shown are made ASCII too, and the
    // run goes on.
    std::optional<std::unique_ptr<Transcoder>> bridge = host.open_own_text_bridge();
    bool bridged = bridge && *bridge;
    std::unique_ptr<Transcoder> to_user = bridged                  ? std::move(*bridge)
                                          : bridge                 ? open_shift_jis_to_ascii()
                                          : host.shift_jis_texts() ? nullptr
                                                                   : open_shift_jis_to_utf8();
    OwnVoice voice(host.console(), host.japanese_messages() && (!bridge || bridged), to_user.get(),
                   bridge.has_value());
    status = after_lost_output(host, run_outside_the_dialogue(host, line, voice), &voice);
  }
  host.before_closing();
  return status;
}
