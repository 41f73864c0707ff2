// The system calls of a save on a Windows host: the target opened and
// checked, Ctrl-C held, and a sibling put in its place by ReplaceFileW, which
// keeps the old file's attributes and security, or by MoveFileExW where that
// is refused. Which way a save goes is decided above the host.
#include "host/windows/replacement.h"

#include <windows.h>

#include <optional>
#include <string>

#include "host/windows/file_system.h"
#include "target/replacement.h"

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

ReplaceRefusal refusal_for(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_EXISTS:  // a file made where the removed one was
      return ReplaceRefusal::changed;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return ReplaceRefusal::cannot_open;
    default:
      return ReplaceRefusal::failed;
  }
}

// The real file's full name, links and junctions followed: ReplaceFileW on a
// link would replace the link, or worse.
// The buffer holds the longest name the wide API takes, since some hosts
// (Wine) fail rather than say how much a longer name needs.
std::optional<std::wstring> final_name(HANDLE file) {
  constexpr DWORD longest_name = 32768;
  std::wstring name(longest_name, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, name.data(), longest_name, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= longest_name) return std::nullopt;
  name.resize(length);
  return name;
}

bool write_at(HANDLE file, const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
  while (count > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    if (!WriteFile(file, bytes, static_cast<DWORD>(count), &written, &at) || written == 0) return false;
    bytes += written;
    count -= written;
    offset += written;
  }
  return true;
}

bool read_at(HANDLE file, std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  return ReadFile(file, bytes, static_cast<DWORD>(count), &read, &at) && read == count;
}

// The attributes a new file can be given, as the old file had them.
DWORD settable_attributes(DWORD attributes) {
  constexpr DWORD settable = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD kept = attributes & settable;
  return kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept;
}

// For the length of the save, Ctrl-C and Ctrl-Break wait until it is over
// and cleaned up, and then end the program as they would have; closing the
// console window waits for it as long as Windows lets a handler run. A
// handler routine, not SetConsoleCtrlHandler(nullptr, TRUE), which a child
// process would inherit.
class ConsoleEventsHeld {
 public:
  ConsoleEventsHeld() {
    saving_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&hold, TRUE);
  }
  ~ConsoleEventsHeld() {
    SetEvent(saving_);
    SetConsoleCtrlHandler(&hold, FALSE);
    CloseHandle(saving_);
    saving_ = nullptr;
    if (interrupted_) ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  ConsoleEventsHeld(const ConsoleEventsHeld&) = delete;
  ConsoleEventsHeld& operator=(const ConsoleEventsHeld&) = delete;

 private:
  static BOOL WINAPI hold(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
      interrupted_ = true;
      return TRUE;
    }
    // The window is closing, or the session ends: the process goes when
    // this returns, so it returns when the save is over.
    if (saving_ != nullptr) WaitForSingleObject(saving_, INFINITE);
    return FALSE;
  }

  static inline volatile bool interrupted_ = false;
  static inline HANDLE saving_ = nullptr;
};

// One save at a time: an exclusive lock on one byte far past the end of the
// file, so that other programs may still read its data, tried for a bounded
// while so that another session's save can never hang this one.
bool lock(HANDLE file) {
  constexpr int most_tries = 40;
  for (int attempt = 0; attempt < most_tries; ++attempt) {
    OVERLAPPED far_past_the_end{};
    far_past_the_end.Offset = 0xFFFFFFFE;
    far_past_the_end.OffsetHigh = 0x7FFFFFFF;
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &far_past_the_end)) return true;
    DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return error == ERROR_NOT_SUPPORTED;
    Sleep(50);
  }
  return false;
}

// True when the name still leads to the file that was opened and locked.
bool still_named(const std::wstring& name, const FileStamp& opened) {
  Handle now(CreateFileW(name.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  FileStamp stamp;
  return now.valid() && stamp_of(now.get(), stamp) && stamp.same_file(opened);
}

class WindowsSibling final : public Sibling {
 public:
  // `target` is closed before the replace: the file being replaced must not be held open.
  WindowsSibling(Handle file, std::wstring name, Handle& target, std::wstring real_name, DWORD attributes)
      : file_(std::move(file)), name_(std::move(name)), target_(target), real_name_(std::move(real_name)),
        attributes_(attributes) {}
  ~WindowsSibling() override {
    file_.reset();
    if (!replaced_) DeleteFileW(name_.c_str());
  }
  WindowsSibling(const WindowsSibling&) = delete;
  WindowsSibling& operator=(const WindowsSibling&) = delete;

  bool write(const std::uint8_t* bytes, std::size_t count) override {
    bool written = write_at(file_.get(), bytes, count, offset_);
    offset_ += count;
    return written;
  }

  CommitOutcome commit() override {
    if (!FlushFileBuffers(file_.get())) return CommitOutcome::failed;
    file_.reset();
    target_.reset();
    SetFileAttributesW(name_.c_str(), settable_attributes(attributes_));
    replaced_ = ReplaceFileW(real_name_.c_str(), name_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                             nullptr) ||
                MoveFileExW(name_.c_str(), real_name_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return replaced_ ? CommitOutcome::done : CommitOutcome::failed;
  }

  // Once replaced, nothing is left to fail.
  std::optional<FileStamp> stamp_in_place() const override { return std::nullopt; }

 private:
  Handle file_;
  std::wstring name_;
  Handle& target_;
  std::wstring real_name_;
  DWORD attributes_;
  std::uint64_t offset_ = 0;
  bool replaced_ = false;
};

class WindowsSaveTarget final : public SaveTarget {
 public:
  // Empty when the target may be saved over; else why not.
  std::optional<ReplaceRefusal> open(const std::wstring& name, const FileStamp& expected);

  bool replaceable() const override { return links_ <= 1 && !created_; }
  bool created() const override { return created_; }
  // Windows keeps no set-id bits or capabilities that a write would clear.
  bool can_keep_privileges() const override { return true; }
  bool restore_privileges() override { return true; }
  bool readable() const override { return true; }  // opened for reading and writing
  // Windows sets no limit on a file's size of its own.
  bool fits_size_limit(std::uint64_t) const override { return true; }
  bool read_at(std::uint8_t* buffer, std::size_t count, std::uint64_t offset) override {
    return ::read_at(target_.get(), buffer, count, offset);
  }
  bool write_at(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) override {
    return ::write_at(target_.get(), bytes, count, offset);
  }
  bool flush() override { return FlushFileBuffers(target_.get()) != 0; }
  std::optional<FileStamp> stamp() const override {
    FileStamp stamp;
    if (!stamp_of(target_.get(), stamp)) return std::nullopt;
    return stamp;
  }
  SiblingStart make_sibling() override;

 private:
  ConsoleEventsHeld held_;  // first member: held for the whole save, cleanup included
  Handle target_;
  std::wstring real_name_;
  DWORD attributes_ = 0;
  DWORD links_ = 0;
  bool created_ = false;
};

std::optional<ReplaceRefusal> WindowsSaveTarget::open(const std::wstring& name, const FileStamp& expected) {
  // Opening for writing does not truncate; it proves the file takes writing.
  target_ = Handle(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target_.valid() && GetLastError() == ERROR_FILE_NOT_FOUND) {
    // The file loaded is gone: it is made again, never over one that appeared meanwhile.
    target_ = Handle(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    created_ = target_.valid();
  }
  if (!target_.valid()) return refusal_for(GetLastError());
  if (!lock(target_.get())) return ReplaceRefusal::failed;
  FileStamp now;
  if (!stamp_of(target_.get(), now, &links_, &attributes_)) return ReplaceRefusal::failed;
  if (!still_named(name, now) || (!created_ && now != expected)) return ReplaceRefusal::changed;
  // Some hosts let a privileged user write a read-only file; it is refused all the same.
  if (attributes_ & FILE_ATTRIBUTE_READONLY) return ReplaceRefusal::cannot_open;
  std::optional<std::wstring> real = final_name(target_.get());
  if (!real) {
    // Some hosts (Wine past MAX_PATH) give no final name. The name opened
    // serves where it is no link itself.
    DWORD own = GetFileAttributesW(name.c_str());
    if (own == INVALID_FILE_ATTRIBUTES || (own & FILE_ATTRIBUTE_REPARSE_POINT)) return ReplaceRefusal::failed;
    real = name;
  }
  real_name_ = api_path(*real);
  return std::nullopt;
}

SiblingStart WindowsSaveTarget::make_sibling() {
  std::size_t slash = real_name_.rfind(L'\\');
  std::wstring folder = real_name_.substr(0, slash + 1);
  std::wstring base = real_name_.substr(slash + 1);
  Handle file;
  bool folder_refuses = false;
  std::wstring name = try_sibling_names<wchar_t>(base, GetCurrentProcessId(), [&](const std::wstring& candidate) {
    file = Handle(CreateFileW((folder + candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (file.valid()) return NameTry::done;
    DWORD error = GetLastError();
    folder_refuses = error == ERROR_ACCESS_DENIED;
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NameTry::taken : NameTry::failed;
  });
  if (folder_refuses) return {nullptr, SiblingOutcome::rewrite_in_place};
  if (name.empty()) return {nullptr, SiblingOutcome::failed};
  return {std::make_unique<WindowsSibling>(std::move(file), folder + name, target_, real_name_, attributes_),
          SiblingOutcome::made};
}

}  // namespace

SaveTargetStart open_windows_save_target(const std::wstring& name, const FileStamp& expected) {
  auto target = std::make_unique<WindowsSaveTarget>();
  if (std::optional<ReplaceRefusal> refusal = target->open(name, expected)) return {nullptr, *refusal};
  return {std::move(target)};
}
