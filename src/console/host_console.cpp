#include "console/host_console.h"

namespace {
constexpr char shift_jis[] = "CP932";
}

HostConsole::Charsets HostConsole::open_charsets(bool input_terminal, bool output_terminal) {
  Charsets charsets;
  if (!input_terminal && !output_terminal) return charsets;
  const char* charset = terminal_charset();
  if (is_shift_jis_charset(charset)) return charsets;
  if (output_terminal) charsets.for_display = Transcoder::open(charset, shift_jis);
  if (input_terminal) charsets.from_typing = Transcoder::open(shift_jis, charset);
  return charsets;
}

HostConsole::HostConsole()
    : input_terminal_(is_terminal(0)),
      output_terminal_(is_terminal(1)),
      errors_terminal_(is_terminal(2)),
      charsets_(open_charsets(input_terminal_, output_terminal_ || errors_terminal_)),
      output_(output_sink_, output_terminal_, charsets_.for_display.get()),
      errors_(errors_sink_, errors_terminal_, charsets_.for_display.get()),
      keys_(input_terminal_ ? std::make_unique<TerminalKeys>(input_, terminal_mode_,
                                                             charsets_.from_typing.get())
                            : nullptr),
      dialogue_(input_, errors_, output_,
                TerminalInput{keys_.get(), charsets_.from_typing.get()}) {}
