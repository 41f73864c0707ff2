// The POSIX host: descriptors 0, 1 and 2, conversions and single-key input
// only where a terminal asks for them, and the files of the current folder.
#include "host/posix/host.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "console/shift_jis_transcoders.h"
#include "console/terminal_keys.h"
#include "host/posix/edit_session.h"
#include "host/posix/ending_caught.h"
#include "host/posix/file_system.h"
#include "host/posix/iconv_transcoder.h"
#include "host/posix/locale.h"
#include "host/posix/streams.h"
#include "host/posix/temporary_files.h"
#include "host/posix/terminal_mode.h"

namespace {

struct Charsets {
  std::unique_ptr<Transcoder> for_display;  // Shift_JIS to the terminal's set
  std::unique_ptr<Transcoder> from_typing;  // the terminal's set to Shift_JIS
  std::string unconverted;                  // a terminal's set that no converter takes
  std::string without_japanese;             // a terminal's set that holds no Japanese
};

// A kana that every set that holds Japanese holds: あ, in Shift_JIS.
constexpr std::string_view japanese_probe = "\x82\xA0";

// Our codec for a UTF-8 terminal, the bytes as they are for a Shift_JIS one
// (but for those that are no character, shown as a UTF-8 terminal shows
// them), and the host's bridge for any other, tried once here.
Charsets open_charsets(bool input_terminal, bool output_terminal, BridgeOpener open_bridge) {
  Charsets charsets;
  if (!input_terminal && !output_terminal) return charsets;
  std::string charset = terminal_charset();
  if (is_shift_jis_charset(charset)) {
    if (output_terminal) charsets.for_display = open_shift_jis_as_shown();
    return charsets;
  }
  if (is_utf8_charset(charset)) {
    if (output_terminal) charsets.for_display = open_shift_jis_to_utf8();
    if (input_terminal) charsets.from_typing = open_utf8_to_shift_jis();
    return charsets;
  }
  if (output_terminal) charsets.for_display = open_bridge(charset.c_str(), BridgeDirection::to_terminal);
  if (input_terminal) charsets.from_typing = open_bridge(charset.c_str(), BridgeDirection::from_terminal);
  if ((output_terminal && !charsets.for_display) || (input_terminal && !charsets.from_typing)) {
    charsets.unconverted = charset;
  }
  if (charsets.for_display && !charsets.for_display->convert_exactly(japanese_probe)) {
    charsets.without_japanese = charset;
  }
  return charsets;
}

class PosixHost final : public Host {
 public:
  PosixHost(SiblingNaming naming, BridgeOpener open_bridge, StandardStreams streams)
      : input_source_(0, streams.input.closed_at_start),
        output_sink_(1, streams.output.closed_at_start),
        errors_sink_(2, streams.errors.closed_at_start),
        input_terminal_(streams.input.terminal),
        errors_terminal_(streams.errors.terminal),
        open_bridge_(open_bridge),
        charsets_(open_charsets(input_terminal_, streams.output.terminal || errors_terminal_, open_bridge)),
        files_(open_posix_file_system(naming, temporaries_.files())),
        terminal_mode_(input_terminal_ ? 0 : -1),
        console_(ConsoleEnds{input_source_, output_sink_, errors_sink_, streams.output.terminal, errors_terminal_,
                             charsets_.for_display.get(), charsets_.from_typing.get(), keys_maker()}) {}

  Console& console() override { return console_; }
  FileSystem& files() override { return *files_; }
  bool japanese_messages() const override { return ::japanese_messages(); }
  std::vector<std::string> arguments(int argc, char** argv) const override {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
  }
  Conventions conventions() const override { return {}; }
  bool shift_jis_texts() const override { return is_shift_jis_charset(terminal_charset()); }
  std::string unconverted_terminal_charset() const override { return charsets_.unconverted; }
  std::string terminal_charset_without_japanese() const override { return charsets_.without_japanese; }
  std::optional<std::unique_ptr<Transcoder>> open_own_text_bridge() const override {
    std::string charset = terminal_charset();
    if (is_shift_jis_charset(charset) || is_utf8_charset(charset)) return std::nullopt;
    return open_bridge_(charset.c_str(), BridgeDirection::to_terminal);
  }
  std::unique_ptr<EditSession> open_edit_session(const std::string& parent, FileFault& fault) override {
    return open_posix_edit_session(parent, terminal_mode_, temporaries_.files(), fault);
  }
  std::vector<std::string> temporary_folders() const override { return posix_temporary_folders(); }
  std::optional<FolderSafety> folder_safety(const std::string& folder) const override {
    return posix_folder_safety(folder);
  }
  std::string variable(std::string_view name) const override {
    const char* value = std::getenv(std::string(name).c_str());
    return value != nullptr ? value : "";
  }
  std::optional<std::string> own_editor() const override { return posix_own_editor(); }
  std::string home_folder() const override { return variable("HOME"); }
  std::string absolute_path(std::string_view path) const override { return posix_absolute_path(path); }
  void keep_running_on_broken_pipes() override {
    struct sigaction ignore {};  // all bits clear: an empty sa_mask, on every host we know
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
  }
  std::size_t error_columns() const override {
    struct winsize size {};
    if (!errors_terminal_ || ::ioctl(2, TIOCGWINSZ, &size) != 0 || size.ws_col < 2) return 79;
    return size.ws_col - 1u;
  }
  [[noreturn]] void end_by_signal(int signal) override {
    console_.flush();
    terminal_mode_.hand_back();
    ::end_by_signal(signal);
  }
  // A terminal outlives the program; nothing to wait for.
  void before_closing() override {}

 private:
  std::function<std::unique_ptr<KeyReader>(InputStream&)> keys_maker() {
    if (!input_terminal_) return nullptr;
    return [this](InputStream& input) {
      return std::make_unique<TerminalKeys>(input, terminal_mode_, charsets_.from_typing.get());
    };
  }

  FdStream input_source_;
  FdStream output_sink_;
  FdStream errors_sink_;
  bool input_terminal_;
  bool errors_terminal_;
  BridgeOpener open_bridge_;
  Charsets charsets_;
  PosixTemporaries temporaries_;  // before all that makes temporary files
  std::unique_ptr<FileSystem> files_;
  PosixTerminalMode terminal_mode_;  // line input set up from the start, for the whole run
  Console console_;
};

}  // namespace

// The standard descriptors are made whole first, before any file is opened.
std::unique_ptr<Host> open_posix_host(SiblingNaming naming, BridgeOpener open_bridge) {
  StandardStreams streams = look_at_standard_streams();
  return std::make_unique<PosixHost>(naming, open_bridge, streams);
}

std::unique_ptr<Host> open_host() {
  return open_posix_host(SiblingNaming::unnamed_where_possible, IconvBridge::open);
}
