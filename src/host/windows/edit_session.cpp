// The user's editor on a Windows host, started by its full path: an .exe
// itself, any other program through cmd.exe /d /s /c, and tamiro ignores Ctrl-C through a
// handler routine while it waits (SetConsoleCtrlHandler(nullptr, TRUE) would
// be inherited by the editor). The text is written with a BOM and CR LF, as
// Notepad keeps it.
#include "host/windows/edit_session.h"

#include <windows.h>
#include <sddl.h>

#include <filesystem>
#include <string>

#include "host/notepad_form.h"
#include "host/windows/file_system.h"
#include "host/windows/program_search.h"
#include "host/windows/replacement.h"
#include "host/windows/temporary_files.h"
#include "host/wtf8.h"
#include "target/temporary_names.h"

// The variable's value, however long (a PATH may pass 4096 characters).
std::wstring windows_variable(const wchar_t* name) {
  DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return {};
  std::wstring value(needed, L'\0');
  DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
  if (length == 0 || length >= needed) return {};
  value.resize(length);
  return value;
}

namespace {

// While the editor runs: Ctrl-C and Ctrl-Break are the editor's alone. The
// console's close event, which the editor gets too, wakes the wait and holds
// the process for the few seconds Windows gives, so that the session can
// keep the text and remove its folder before it ends. A handler routine
// takes no context: the one session of the process is here.
class ConsoleClosing {
 public:
  ConsoleClosing() {
    closing_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&handle, TRUE);
  }
  ~ConsoleClosing() {
    SetConsoleCtrlHandler(&handle, FALSE);
    CloseHandle(closing_);
    closing_ = nullptr;
  }
  ConsoleClosing(const ConsoleClosing&) = delete;
  ConsoleClosing& operator=(const ConsoleClosing&) = delete;

  HANDLE event() const { return closing_; }
  static bool closed() { return closed_; }
  // While it is set, Ctrl-C and Ctrl-Break are the editor's alone.
  static void editor_running(bool running) { editor_running_ = running; }

 private:
  static BOOL WINAPI handle(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return editor_running_ ? TRUE : FALSE;
    if (event != CTRL_CLOSE_EVENT) return FALSE;
    closed_ = true;
    SetEvent(closing_);
    Sleep(most_wait_ms);  // the process ends when this returns, or when the session ends it first
    return FALSE;
  }

  static constexpr DWORD most_wait_ms = 4500;  // Windows gives a close handler five seconds
  static inline volatile bool closed_ = false;
  static inline volatile bool editor_running_ = false;
  static inline HANDLE closing_ = nullptr;
};

// Inside the quotes cmd keeps & ^ ! as they are (delayed expansion is off),
// but expands %NAME%, which no quoting stops on a command line.
bool safe_for_cmd(const std::wstring& path) { return path.find(L'%') == std::wstring::npos; }

// The program a command names, as CreateProcessW reads it: up to the
// closing quote where the command starts with one, else up to the first
// space.
std::wstring program_of(const std::wstring& command) {
  if (command.starts_with(L'"')) {
    std::size_t closing = command.find(L'"', 1);
    return command.substr(1, closing == std::wstring::npos ? std::wstring::npos : closing - 1);
  }
  return command.substr(0, command.find(L' '));
}

// What follows the program in the command, with its leading space.
std::wstring arguments_of(const std::wstring& command) {
  std::size_t end = command.starts_with(L'"') ? command.find(L'"', 1) : command.find(L' ');
  if (end == std::wstring::npos) return {};
  return command.substr(command.starts_with(L'"') ? end + 1 : end);
}

// A program that CreateProcessW starts itself; any other goes through cmd.
bool names_an_exe(const std::wstring& program) {
  if (program.size() < 4) return false;
  std::wstring tail = program.substr(program.size() - 4);
  return CompareStringOrdinal(tail.c_str(), 4, L".exe", 4, TRUE) == CSTR_EQUAL ||
         CompareStringOrdinal(tail.c_str(), 4, L".com", 4, TRUE) == CSTR_EQUAL;
}

// The whole of the file at `from`, however large, written to `to`.
bool copy_contents(const std::wstring& from, HANDLE to) {
  Handle source(CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!source.valid()) return false;
  std::string buffer(1 << 16, '\0');
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(source.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
    if (got == 0) return FlushFileBuffers(to);
    DWORD written = 0;
    if (!WriteFile(to, buffer.data(), got, &written, nullptr) || written != got) return false;
  }
}

bool write_new(const std::wstring& path, std::string_view bytes, DWORD disposition) {
  Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file.valid() && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size() && FlushFileBuffers(file.get());
}

class WindowsEditSession final : public EditSession {
 public:
  // The folder is registered in `temporaries` under `slot`, left to the
  // session whatever ends the run: it may hold what the user typed.
  WindowsEditSession(std::wstring folder, WindowsTemporaryFiles& temporaries, WindowsTemporaryFiles::Slot slot)
      : folder_(std::move(folder)), file_(folder_ + L"\\kx.txt"), temporaries_(temporaries), slot_(slot) {}
  // All the folder holds goes first, then the empty folder, while its name
  // still leads to the one made.
  ~WindowsEditSession() override {
    if (stays_) return;
    std::error_code ignored;
    std::vector<std::filesystem::path> held;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder_), ignored)) {
      held.push_back(entry.path());
    }
    for (const std::filesystem::path& entry : held) std::filesystem::remove_all(entry, ignored);
    temporaries_.remove(slot_);
  }

  FileFault write(std::string_view text) override {
    if (write_new(file_, in_notepad_form(text), CREATE_ALWAYS)) return FileFault::none;
    FileFault fault = file_fault_of(GetLastError());
    return fault == FileFault::none ? FileFault::failed : fault;
  }

  std::optional<std::string> read() override {
    if (!text_is_a_file()) return std::nullopt;
    std::optional<std::string> bytes = read_whole_file(file_);
    if (!bytes) return bytes;
    return from_notepad_form(*bytes);
  }

  // The console's close event stands for the ending signal.
  int ending_signal() const override { return ConsoleClosing::closed() ? 1 : 0; }
  // Notepad keeps no files of its own beside the text.
  bool holds_more_than_the_text() override { return false; }
  std::vector<std::string> names() override { return {"kx.txt"}; }
  std::optional<std::string> ask_program(const std::vector<std::string>&) override { return std::nullopt; }
  std::optional<std::string> keep_folder(const std::vector<std::string>&) override { return std::nullopt; }
  std::string text_path() const override { return to_wtf8(file_); }
  void leave_in_place() override {
    stays_ = true;
    temporaries_.keep(slot_);
  }

  bool text_is_a_file() override {
    DWORD attributes = GetFileAttributesW(file_.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ||
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  }

  // The program the command names is started by its full path (see
  // host/windows/program_search.h): an .exe or .com itself, anything else
  // through the command interpreter.
  EditorEnd run_users_editor(const EditorCommand& chosen, const std::function<void()>& on_start) override {
    std::wstring editor = from_wtf8(chosen.command);
    EditorEnd end{EditorEnd::Way::not_started};
    std::optional<std::wstring> program = program_path(program_of(editor));
    if (!program) {
      end.reason = FileFault::not_found;
      return end;
    }
    std::wstring command = L"\"" + *program + L"\"" + arguments_of(editor) + L" \"" + file_ + L"\"";
    std::wstring application = *program;
    if (!names_an_exe(*program)) {
      // cmd would expand its special characters in the file's path.
      if (!safe_for_cmd(file_)) {
        end.reason = FileFault::percent_in_path;
        return end;
      }
      application = command_interpreter();
      command = L"cmd.exe /d /s /c \"" + command + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ConsoleClosing::editor_running(true);
    bool started = CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process);
    if (!started) end.reason = access_denied(GetLastError()) ? FileFault::denied : FileFault::not_found;
    if (started) {
      on_start();
      HANDLE either[] = {process.hProcess, closing_.event()};
      // The editor got the close event too: it has three seconds to end.
      bool ended = true;
      if (WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        ended = WaitForSingleObject(process.hProcess, 3000) == WAIT_OBJECT_0;
      }
      DWORD exit_code = 1;
      GetExitCodeProcess(process.hProcess, &exit_code);
      end = ended ? EditorEnd{EditorEnd::Way::exited, static_cast<int>(exit_code)}
                  : EditorEnd{EditorEnd::Way::still_running, 0, static_cast<long>(process.dwProcessId)};
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
    ConsoleClosing::editor_running(false);
    return end;
  }

  // A copy of the whole file, however large, made under a name of its own
  // and registered while it is written: one that did not finish goes, and
  // one that did is the user's before it is named.
  std::optional<std::string> keep(const std::vector<std::string>& folders) override {
    if (!text_is_a_file()) return std::nullopt;
    for (const std::string& folder : folders) {
      std::wstring wide = from_wtf8(folder);
      Handle at(open_folder_to_hold(wide));
      if (!at.valid()) continue;
      Handle kept;
      auto make = [&](const std::wstring& name) {
        kept = Handle(CreateFileW(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (kept.valid()) return NameTry::done;
        return name_taken(GetLastError()) ? NameTry::taken : NameTry::failed;
      };
      std::wstring front = L"tamiro-kept-";
      std::wstring into = wide + (wide.ends_with(L'\\') ? L"" : L"\\");
      auto make_in_folder = [&](const std::wstring& candidate) { return make(into + candidate); };
      std::wstring name = try_numbered_names<wchar_t>(front, L".txt", GetCurrentProcessId(), make_in_folder);
      if (name.empty()) continue;
      WindowsTemporaryFiles::Slot slot = temporaries_.add(reinterpret_cast<TemporaryFolder>(at.get()), name,
                                                          TemporaryKind::file, OnEnding::removed,
                                                          identity_of_open(kept.get()));
      bool copied = copy_contents(file_, kept.get());
      kept.reset();
      if (copied) {
        temporaries_.keep(slot);  // the user's now, and said so
        return to_wtf8(into + name);
      }
      temporaries_.remove(slot);
    }
    return std::nullopt;
  }

 private:
  ConsoleClosing closing_;  // first: held until the folder is gone
  std::wstring folder_;
  std::wstring file_;
  WindowsTemporaryFiles& temporaries_;
  WindowsTemporaryFiles::Slot slot_;  // the folder's
  bool stays_ = false;  // left in place, with all it holds
};

}  // namespace

std::wstring windows_temporary_folder() {
  wchar_t temp[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return {};
  return std::wstring(temp, length);
}

namespace {
// An access list that gives the current user, and nobody else, full access
// to the folder and all that is made in it (no inherited entries).
std::wstring private_descriptor() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  std::wstring descriptor;
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    wchar_t* sid = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      descriptor = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
      LocalFree(sid);
    }
  }
  CloseHandle(token);
  return descriptor;
}

// Makes the folder with that access list; false when it cannot be made so.
bool create_private_folder(const std::wstring& folder) {
  std::wstring text = private_descriptor();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (text.empty() ||
      !ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  bool made = CreateDirectoryW(folder.c_str(), &attributes);
  DWORD error = GetLastError();
  LocalFree(descriptor);
  SetLastError(error);
  return made;
}
}  // namespace

std::unique_ptr<EditSession> open_windows_edit_session(const std::wstring& parent,
                                                       WindowsTemporaryFiles& temporaries) {
  std::wstring base = parent;
  if (!base.empty() && base.back() != L'\\') base += L'\\';
  Handle at(open_folder_to_hold(base));
  if (!at.valid()) return nullptr;
  auto make = [&](const std::wstring& name) {
    if (create_private_folder(base + name)) return NameTry::done;
    return name_taken(GetLastError()) ? NameTry::taken : NameTry::failed;
  };
  std::wstring name = try_numbered_names<wchar_t>(L"tamiro-", {}, GetCurrentProcessId(), make);
  if (name.empty()) return nullptr;
  Handle made(CreateFileW((base + name).c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  WindowsTemporaryFiles::Slot slot =
      temporaries.add(reinterpret_cast<TemporaryFolder>(at.get()), name, TemporaryKind::folder,
                      OnEnding::left_to_its_owner, made.valid() ? identity_of_open(made.get()) : FileIdentity{});
  return std::make_unique<WindowsEditSession>(base + name, temporaries, slot);
}
