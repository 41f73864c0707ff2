// The POSIX host: descriptors 0, 1 and 2, conversions and single-key input
// only where a terminal asks for them, and the files of the current folder.
#include "host/host.h"

#include "console/input_stream.h"
#include "console/output_stream.h"
#include "console/terminal_keys.h"
#include "host/posix/file_system.h"
#include "host/posix/iconv_transcoder.h"
#include "host/posix/streams.h"
#include "host/posix/terminal_mode.h"

namespace {

constexpr char shift_jis[] = "CP932";

struct Charsets {
  std::unique_ptr<Transcoder> for_display;  // Shift_JIS to the terminal's set
  std::unique_ptr<Transcoder> from_typing;  // the terminal's set to Shift_JIS
};

Charsets open_charsets(bool input_terminal, bool output_terminal) {
  Charsets charsets;
  if (!input_terminal && !output_terminal) return charsets;
  const char* charset = terminal_charset();
  if (is_shift_jis_charset(charset)) return charsets;
  if (output_terminal) charsets.for_display = IconvTranscoder::open(charset, shift_jis);
  if (input_terminal) charsets.from_typing = IconvTranscoder::open(shift_jis, charset);
  return charsets;
}

class PosixHost final : public Host {
 public:
  PosixHost()
      : input_terminal_(is_terminal(0)),
        output_terminal_(is_terminal(1)),
        errors_terminal_(is_terminal(2)),
        charsets_(open_charsets(input_terminal_, output_terminal_ || errors_terminal_)),
        output_(output_sink_, output_terminal_, charsets_.for_display.get()),
        errors_(errors_sink_, errors_terminal_, charsets_.for_display.get()),
        keys_(input_terminal_ ? std::make_unique<TerminalKeys>(input_, terminal_mode_,
                                                               charsets_.from_typing.get())
                              : nullptr),
        dialogue_(input_, errors_, output_, TerminalInput{keys_.get(), charsets_.from_typing.get()}) {}

  Dialogue& dialogue() override { return dialogue_; }
  FileSystem& files() override { return posix_file_system(); }
  bool japanese_messages() const override { return ::japanese_messages(); }
  void flush() override {
    output_.flush();
    errors_.flush();
  }

 private:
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

}  // namespace

std::unique_ptr<Host> open_host() { return std::make_unique<PosixHost>(); }
