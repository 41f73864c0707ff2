// The Windows host: the standard handles, the console's own functions where
// a handle is a console, and the files of the current folder.
#include "host/host.h"

#include <windows.h>
#include <shellapi.h>

#include "console/closing.h"
#include "console/messages.h"
#include "console/shift_jis_transcoders.h"
#include "host/wtf8.h"

#include "host/windows/code_page_transcoder.h"
#include "host/windows/edit_session.h"
#include "host/windows/file_system.h"
#include "host/windows/locale.h"
#include "host/windows/program_search.h"
#include "host/windows/streams.h"
#include "host/windows/temporary_files.h"

namespace {

// A source or sink for one standard handle: the console's, or raw bytes.
template <typename ConsoleEnd, typename Raw, typename Base>
std::unique_ptr<Base> stream_for(HANDLE handle, bool console) {
  if (console) return std::make_unique<ConsoleEnd>(handle);
  return std::make_unique<Raw>(handle);
}

class WindowsHost final : public Host {
 public:
  WindowsHost()
      : files_(open_windows_file_system(temporaries_.files())),
        input_handle_(GetStdHandle(STD_INPUT_HANDLE)),
        input_console_(is_console(input_handle_)),
        output_console_(is_console(GetStdHandle(STD_OUTPUT_HANDLE))),
        errors_console_(is_console(GetStdHandle(STD_ERROR_HANDLE))),
        input_source_(stream_for<ConsoleSource, HandleSource, ByteSource>(input_handle_, input_console_)),
        output_sink_(stream_for<ConsoleSink, HandleSink, ByteSink>(GetStdHandle(STD_OUTPUT_HANDLE), output_console_)),
        errors_sink_(stream_for<ConsoleSink, HandleSink, ByteSink>(GetStdHandle(STD_ERROR_HANDLE), errors_console_)),
        for_display_(open_shift_jis_to_utf16()),
        from_typing_(input_console_ ? open_utf8_to_shift_jis() : nullptr),
        utf8_for_display_(CodePageTranscoder::open_utf8_to_utf16()),
        console_(ConsoleEnds{*input_source_, *output_sink_, *errors_sink_, output_console_, errors_console_,
                             for_display_.get(), from_typing_.get(), keys_maker(), utf8_for_display_.get()}) {}

  Console& console() override { return console_; }
  FileSystem& files() override { return *files_; }
  bool japanese_messages() const override { return ::japanese_messages(); }

  // The command line as UTF-16, never the ANSI argv, which loses what the
  // code page cannot hold.
  std::vector<std::string> arguments(int, char**) const override {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i) arguments.push_back(to_wtf8(wide[i]));
    LocalFree(wide);
    return arguments;
  }

  Conventions conventions() const override { return {.slash_help = true, .readme = true, .cmd_words = true}; }
  // Notepad and PowerShell take UTF-8, whatever the console's code page.
  bool shift_jis_texts() const override { return false; }
  // The console takes UTF-16, which our codec writes.
  std::string unconverted_terminal_charset() const override { return {}; }
  // The user's texts are UTF-8 here.
  std::optional<std::unique_ptr<Transcoder>> open_own_text_bridge() const override { return std::nullopt; }

  std::unique_ptr<EditSession> open_edit_session(const std::string& parent, FileFault& fault) override {
    std::unique_ptr<EditSession> session = open_windows_edit_session(from_wtf8(parent), temporaries_.files());
    if (!session) fault = FileFault::failed;
    return session;
  }
  std::vector<std::string> temporary_folders() const override {
    std::wstring folder = windows_temporary_folder();
    if (folder.empty()) return {};
    return {to_wtf8(folder)};
  }
  // The user's temporary folder is the user's own.
  std::optional<FolderSafety> folder_safety(const std::string& folder) const override {
    FolderSafety safety;
    safety.owned_by_user_or_administrator = true;
    safety.others_may_write = false;
    safety.folder = folder;
    safety.real_path = folder;
    return safety;
  }
  std::string variable(std::string_view name) const override {
    return to_wtf8(windows_variable(from_wtf8(name).c_str()));
  }
  // Notepad is on every Windows and needs no console: the system's own, by
  // its full path, never one in the current folder.
  std::optional<std::string> own_editor() const override {
    std::wstring notepad = system_program(L"notepad.exe");
    if (notepad.empty()) return std::nullopt;
    return to_wtf8(L"\"" + notepad + L"\"");
  }
  std::string home_folder() const override { return variable("USERPROFILE"); }
  std::string absolute_path(std::string_view path) const override {
    std::wstring wide = from_wtf8(path.empty() ? std::string_view(".") : path);
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return std::string(path);
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    full.resize(length);
    return to_wtf8(full);
  }

  std::size_t error_columns() const override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!errors_console_ || !GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 79;
    int width = info.srWindow.Right - info.srWindow.Left + 1;
    return width < 2 ? 79 : static_cast<std::size_t>(width - 1);
  }
  // A console program ends as Ctrl-C would end it.
  [[noreturn]] void end_by_signal(int) override {
    remove_temporaries_cut_short();
    console_.flush();
    ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  // A write to a closed pipe fails with an error here; no signal ends the program.
  void keep_running_on_broken_pipes() override {}
  void before_closing() override {
    DWORD processes[2];
    DWORD sharing = GetConsoleProcessList(processes, 2);
    if (!console_closes_with_program(sharing, input_console_, output_console_, errors_console_)) return;
    console_.dialogue().to_errors(text::key_to_close);
    console_.flush();
    wait_for_a_key(input_handle_);
  }

 private:
  std::function<std::unique_ptr<KeyReader>(InputStream&)> keys_maker() const {
    if (!input_console_) return nullptr;
    HANDLE input = input_handle_;
    return [input](InputStream&) { return std::make_unique<ConsoleKeys>(input); };
  }

  WindowsTemporaries temporaries_;  // before all that makes temporary files
  std::unique_ptr<FileSystem> files_;
  HANDLE input_handle_;
  bool input_console_;
  bool output_console_;
  bool errors_console_;
  std::unique_ptr<ByteSource> input_source_;
  std::unique_ptr<ByteSink> output_sink_;
  std::unique_ptr<ByteSink> errors_sink_;
  std::unique_ptr<Transcoder> for_display_;  // Shift_JIS to the console's UTF-16
  std::unique_ptr<Transcoder> from_typing_;  // typed UTF-8 to Shift_JIS
  std::unique_ptr<Transcoder> utf8_for_display_;  // the list modes' UTF-8 to the console
  Console console_;
};

}  // namespace

std::unique_ptr<Host> open_host() { return std::make_unique<WindowsHost>(); }
