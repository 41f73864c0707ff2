// The process's own console: the standard streams, set up for a terminal or
// for redirection. Conversions and single-key input exist only where a
// terminal asks for them.
#pragma once

#include <memory>

#include "console/dialogue.h"
#include "console/input_stream.h"
#include "console/output_stream.h"
#include "console/posix_terminal_mode.h"
#include "console/posix_streams.h"
#include "console/terminal_keys.h"
#include "console/transcoder.h"

class HostConsole {
 public:
  HostConsole();
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  Dialogue& dialogue() { return dialogue_; }
  // True when the user reads messages in Japanese.
  static bool japanese() { return japanese_messages(); }

 private:
  struct Charsets {
    std::unique_ptr<Transcoder> for_display;  // Shift_JIS to the terminal's set
    std::unique_ptr<Transcoder> from_typing;  // the terminal's set to Shift_JIS
  };
  static Charsets open_charsets(bool input_terminal, bool output_terminal);

  bool input_terminal_;
  bool output_terminal_;
  bool errors_terminal_;
  Charsets charsets_;
  FdSource input_source_{0};
  FdSink output_sink_{1};
  FdSink errors_sink_{2};
  InputStream input_{input_source_};
  OutputStream output_;
  OutputStream errors_;
  PosixTerminalMode terminal_mode_{0};  // line input set up from the start, for the whole run
  std::unique_ptr<TerminalKeys> keys_;
  Dialogue dialogue_;
};
