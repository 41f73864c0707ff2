// The system calls of a save on a Windows host: the target opened, Ctrl-C
// held, and a sibling put in its place by ReplaceFileW, which keeps the old
// file's attributes and security, or by MoveFileExW where that is refused.
// What they mean for the save is decided above the host.
#include "host/windows/replacement.h"

#include <algorithm>
#include <optional>
#include <string>

#include "host/windows/file_system.h"
#include "host/windows/temporary_files.h"
#include "target/replacement.h"

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The old file's name while a save sets it aside: the sibling's, and this.
constexpr wchar_t backup_suffix[] = L".old";

FileFault last_fault() { return file_fault_of(GetLastError()); }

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

FileFault write_at(HANDLE file, const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
  while (count > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    if (!WriteFile(file, bytes, static_cast<DWORD>(count), &written, &at)) return last_fault();
    if (written == 0) return FileFault::failed;
    bytes += written;
    count -= written;
    offset += written;
  }
  return FileFault::none;
}

FileFault read_at(HANDLE file, std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
  while (count > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!ReadFile(file, bytes, static_cast<DWORD>(count), &read, &at)) return last_fault();
    if (read == 0) return FileFault::failed;
    bytes += read;
    count -= read;
    offset += read;
  }
  return FileFault::none;
}

FileFault flushed(HANDLE file) { return FlushFileBuffers(file) ? FileFault::none : last_fault(); }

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
class ConsoleEventsHeld final : public EndingHeld {
 public:
  ConsoleEventsHeld() {
    saving_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&hold, TRUE);
  }
  ~ConsoleEventsHeld() override {
    SetEvent(saving_);
    SetConsoleCtrlHandler(&hold, FALSE);
    CloseHandle(saving_);
    saving_ = nullptr;
    if (!interrupted_) return;
    remove_temporaries_cut_short();
    ExitProcess(STATUS_CONTROL_C_EXIT);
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

  // A handler routine takes no context: the one save of the process is here.
  static inline volatile bool interrupted_ = false;
  static inline HANDLE saving_ = nullptr;
};

// True when `path` leads to the very file `file` has open.
bool path_leads_to(const std::wstring& path, HANDLE file) {
  Handle named(CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  FileStamp theirs;
  FileStamp own;
  return named.valid() && stamp_of(named.get(), theirs) && stamp_of(file, own) && theirs.same_file(own);
}

// Why the file at `path` could not be replaced, just after the replace
// failed. Windows says access denied both for a file we may not change and
// for one that another program holds open without delete sharing; the
// latter is in use, told apart by a sharing violation when the file is
// opened for deletion. The probe only opens and closes the file.
FileFault replacing_fault(const std::wstring& path) {
  FileFault fault = last_fault();
  if (fault != FileFault::denied) return fault;
  Handle probe(CreateFileW(path.c_str(), DELETE, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!probe.valid() && held_by_another(GetLastError())) return FileFault::in_use;
  return fault;
}

// The folder part of a path, with its separator, and the name after it.
std::wstring folder_of(const std::wstring& path) { return path.substr(0, path.rfind(L'\\') + 1); }
std::wstring base_of(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// The file just made at `path`, open as `file`, registered to go wherever
// the work stops; `none` where its folder cannot be held.
WindowsTemporaryFiles::Slot registered(WindowsTemporaryFiles& temporaries, const std::wstring& path, HANDLE file) {
  Handle folder(open_folder_to_hold(folder_of(path)));
  if (!folder.valid()) return WindowsTemporaryFiles::none;
  return temporaries.add(reinterpret_cast<TemporaryFolder>(folder.get()), base_of(path), TemporaryKind::file,
                         OnEnding::removed, identity_of_open(file));
}

// A hidden file beside `path`, made exclusively: its full name in `name`.
Handle create_hidden(const std::wstring& path, std::wstring& name, bool& folder_refuses) {
  std::wstring folder = folder_of(path);
  Handle file;
  name = try_sibling_names<wchar_t>(base_of(path), GetCurrentProcessId(), [&](const std::wstring& candidate) {
    file = Handle(CreateFileW((folder + candidate).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (file.valid()) return NameTry::done;
    DWORD error = GetLastError();
    folder_refuses = access_denied(error);
    return name_taken(error) ? NameTry::taken : NameTry::failed;
  });
  if (!name.empty()) name = folder + name;
  return file;
}

// Renames the open file, never over another: a full path, as the wide API
// takes it.
bool rename_open_file(HANDLE file, const std::wstring& to) {
  std::string buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t), '\0');
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::copy(to.begin(), to.end(), info->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size()));
}

// The old file, set aside under `backup` by ReplaceFileW or by the
// fallback, removed by that name while it leads to the old file, whose
// identity was taken while the target was held (Wine deletes nothing
// through a handle whose file another call renamed). What cannot be removed
// stays, and the next start names it.
void remove_set_aside(Handle& old, const std::wstring& backup, WindowsTemporaryFiles& temporaries,
                      FileIdentity old_identity) {
  old.reset();
  Handle folder(open_folder_to_hold(folder_of(backup)));
  if (!folder.valid()) return;
  temporaries.remove(temporaries.add(reinterpret_cast<TemporaryFolder>(folder.get()), base_of(backup),
                                     TemporaryKind::file, OnEnding::removed, old_identity));
}

class WindowsSibling final : public Sibling {
 public:
  // `target` is closed before the replace, which the lock on it would
  // stop; the old file stays held only by a handle that shares everything.
  // The sibling's name is registered to go wherever the save stops, only
  // while it leads to the sibling.
  WindowsSibling(Handle file, std::wstring name, Handle& target, std::wstring real_name, DWORD attributes,
                 WindowsTemporaryFiles& temporaries)
      : file_(std::move(file)), name_(std::move(name)), target_(target), real_name_(std::move(real_name)),
        attributes_(attributes), temporaries_(temporaries), slot_(registered(temporaries, name_, file_.get())) {}
  ~WindowsSibling() override {
    file_.reset();
    if (!replaced_) temporaries_.remove(slot_);
  }
  WindowsSibling(const WindowsSibling&) = delete;
  WindowsSibling& operator=(const WindowsSibling&) = delete;

  FileFault write(const std::uint8_t* bytes, std::size_t count) override {
    FileFault fault = ::write_at(file_.get(), bytes, count, offset_);
    offset_ += count;
    return fault;
  }

  Committed prepare() override {
    if (FileFault fault = flushed(file_.get()); fault != FileFault::none) return {CommitOutcome::failed, fault};
    FileStamp target;
    if (!stamp_of(target_.get(), target)) return {CommitOutcome::failed, last_fault()};
    return {CommitOutcome::done, FileFault::none, target};
  }

  // Windows swaps no two names in one step.
  Exchange exchange() override { return {Exchanged::unsupported}; }
  std::optional<FileStamp> stamp_at_own_name() const override { return std::nullopt; }
  // Never called: no names are swapped here.
  FileFault read_at_own_name(std::uint8_t*, std::size_t) const override { return FileFault::unsupported; }
  bool own_name_has_twin_status() const override { return false; }

  // ReplaceFileW sets the old file aside under a backup name of ours, so
  // that what a kill leaves is ours to find, and the old file goes once the
  // new one has the name. The old file is held by a handle of its own
  // first: where ReplaceFileW fails, the fallback renames that very file,
  // never one that took its name since, and writes over nothing.
  Committed rename_over() override {
    file_.reset();
    Handle loaded(ReOpenFile(target_.get(), DELETE | SYNCHRONIZE, share_all, 0));
    FileIdentity old_identity = identity_of_open(target_.get());
    target_.reset();
    SetFileAttributesW(name_.c_str(), settable_attributes(attributes_));
    std::wstring backup = name_ + backup_suffix;
    if (GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES) return {CommitOutcome::failed, FileFault::taken};
    if (ReplaceFileW(real_name_.c_str(), name_.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
      name_replaced();
      remove_set_aside(loaded, backup, temporaries_, old_identity);
      return {CommitOutcome::done};
    }
    FileFault fault = replacing_fault(real_name_);
    if (!loaded.valid()) return {CommitOutcome::failed, fault};
    if (!move_in_beside(loaded.get(), backup)) return {CommitOutcome::failed, fault};
    name_replaced();
    remove_set_aside(loaded, backup, temporaries_, old_identity);
    return {CommitOutcome::done};
  }

  // MOVEFILE_WRITE_THROUGH made the new name durable.
  Committed settle() override { return {CommitOutcome::done}; }
  void leave_own_name() override { name_replaced(); }

  // Once replaced, nothing is left to fail.
  std::optional<FileStamp> stamp_in_place() const override { return std::nullopt; }

 private:
  // The sibling's name holds it no longer: it has the target's.
  void name_replaced() {
    replaced_ = true;
    temporaries_.hand_on(slot_);
  }

  // Where ReplaceFileW failed: the old file renamed aside to `backup`
  // (unless ReplaceFileW left it there), the sibling given the name only
  // while nothing has it, and the old file renamed back on any failure.
  bool move_in_beside(HANDLE old, const std::wstring& backup) {
    if (!path_leads_to(backup, old) && !rename_open_file(old, backup)) return false;
    if (MoveFileExW(name_.c_str(), real_name_.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    rename_open_file(old, real_name_);
    return false;
  }

  Handle file_;
  std::wstring name_;
  Handle& target_;
  std::wstring real_name_;
  DWORD attributes_;
  WindowsTemporaryFiles& temporaries_;
  WindowsTemporaryFiles::Slot slot_;
  std::uint64_t offset_ = 0;
  bool replaced_ = false;
};

class WindowsSaveTarget final : public SaveTarget {
 public:
  WindowsSaveTarget(Handle target, std::wstring path, WindowsTemporaryFiles& temporaries)
      : target_(std::move(target)), path_(std::move(path)), temporaries_(temporaries) {}

  // An exclusive lock on one byte far past the end of the file, so that
  // other programs may still read its data.
  LockTry try_lock() override {
    OVERLAPPED far_past_the_end{};
    far_past_the_end.Offset = 0xFFFFFFFE;
    far_past_the_end.OffsetHigh = 0x7FFFFFFF;
    if (LockFileEx(target_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &far_past_the_end)) {
      return LockTry::locked;
    }
    return refused_lock(GetLastError());
  }

  // Windows names no process that holds a byte-range lock.
  long lock_holder() const override { return 0; }

  std::optional<FileStamp> stamp() const override {
    FileStamp stamp;
    if (!stamp_of(target_.get(), stamp)) return std::nullopt;
    return stamp;
  }

  bool still_named() const override { return path_leads_to(path_, target_.get()); }

  // Some hosts let a privileged user write a read-only file; it is refused all the same.
  bool read_only() const override {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(target_.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  }
  bool readable() const override { return true; }  // opened for reading and writing
  FileFault read_at(std::uint8_t* buffer, std::size_t count, std::uint64_t offset) override {
    return ::read_at(target_.get(), buffer, count, offset);
  }
  // A handle of its own, so that the bytes are the disk's, not a cache the
  // held one keeps (a network redirector's).
  FileFault read_afresh(std::uint8_t* buffer, std::size_t count) override {
    Handle fresh(CreateFileW(path_.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr));
    if (!fresh.valid()) return last_fault();
    FileStamp theirs;
    FileStamp own;
    if (!stamp_of(fresh.get(), theirs) || !stamp_of(target_.get(), own)) return last_fault();
    if (!theirs.same_file(own)) return FileFault::taken;
    return ::read_at(fresh.get(), buffer, count, 0);
  }

  bool read_twin_source() override {
    FileStamp stamp;
    if (!stamp_of(target_.get(), stamp, nullptr, &attributes_)) return false;
    std::optional<std::wstring> real = final_name(target_.get());
    if (!real) {
      // Some hosts (Wine past MAX_PATH) give no final name. The path found
      // at load, with the name as the folder lists it, serves where it is
      // no link itself.
      DWORD own = GetFileAttributesW(path_.c_str());
      if (own == INVALID_FILE_ATTRIBUTES || (own & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
      real = path_;
    }
    real_name_ = api_path(*real);
    return true;
  }

  bool renamable() const override { return true; }
  // Windows sets no limit on a file's size of its own.
  bool fits_size_limit(std::uint64_t) const override { return true; }
  FileFault write_at(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) override {
    return ::write_at(target_.get(), bytes, count, offset);
  }
  FileFault flush() override { return flushed(target_.get()); }
  // Windows keeps no set-id bits or capabilities that a write would clear.
  PrivilegeFacts privilege_facts() const override { return {}; }
  Privileges restore_privileges(const Privileges&) override { return {}; }

  SiblingStart make_sibling() override {
    std::wstring name;
    bool folder_refuses = false;
    Handle file = create_hidden(real_name_, name, folder_refuses);
    if (folder_refuses) return {nullptr, SiblingOutcome::rewrite_in_place};
    if (name.empty()) return {nullptr, SiblingOutcome::failed, last_fault()};
    return {std::make_unique<WindowsSibling>(std::move(file), std::move(name), target_, real_name_, attributes_,
                                             temporaries_),
            SiblingOutcome::made};
  }

 private:
  Handle target_;
  std::wstring path_;
  std::wstring real_name_;
  DWORD attributes_ = 0;
  WindowsTemporaryFiles& temporaries_;
};

// A removed target made again: under a hidden name, then moved to the path
// where nothing has it; or made at the path itself. Dropped before it has
// the name, it removes what it made.
class WindowsNewFile final : public NewFile {
 public:
  // A hidden name is registered to go wherever the work stops.
  WindowsNewFile(Handle file, std::wstring path, std::wstring hidden, WindowsTemporaryFiles& temporaries)
      : file_(std::move(file)), path_(std::move(path)), hidden_(std::move(hidden)), temporaries_(temporaries),
        slot_(hidden_.empty() ? WindowsTemporaryFiles::none : registered(temporaries, hidden_, file_.get())) {}
  ~WindowsNewFile() override {
    if (named_) return;
    if (hidden_.empty() && !path_leads_to(path_, file_.get())) return;  // someone else's file has the name now
    file_.reset();
    if (hidden_.empty()) {
      DeleteFileW(path_.c_str());
    } else {
      temporaries_.remove(slot_);
    }
  }
  WindowsNewFile(const WindowsNewFile&) = delete;
  WindowsNewFile& operator=(const WindowsNewFile&) = delete;

  FileFault write(const std::uint8_t* bytes, std::size_t count) override {
    FileFault fault = ::write_at(file_.get(), bytes, count, offset_);
    offset_ += count;
    return fault;
  }
  FileFault finish(std::uint32_t) override { return flushed(file_.get()); }
  FileFault take_name() override {
    if (!hidden_.empty()) {
      file_.reset();
      SetFileAttributesW(hidden_.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!MoveFileExW(hidden_.c_str(), path_.c_str(), MOVEFILE_WRITE_THROUGH)) return last_fault();
      temporaries_.hand_on(slot_);
      file_ = Handle(CreateFileW(path_.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    named_ = true;
    return FileFault::none;
  }
  // The move was written through.
  FileFault flush_folder() override { return FileFault::none; }
  std::optional<FileStamp> stamp() const override {
    FileStamp stamp;
    if (!file_.valid() || !stamp_of(file_.get(), stamp)) return std::nullopt;
    return stamp;
  }

 private:

  Handle file_;
  std::wstring path_;
  std::wstring hidden_;  // empty: made at the path
  WindowsTemporaryFiles& temporaries_;
  WindowsTemporaryFiles::Slot slot_;
  std::uint64_t offset_ = 0;
  bool named_ = false;
};

}  // namespace

SaveTargetStart open_windows_save_target(const std::wstring& path, WindowsTemporaryFiles& temporaries) {
  // Opening for writing does not truncate; it proves the file takes writing.
  Handle target(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (target.valid()) return {std::make_unique<WindowsSaveTarget>(std::move(target), path, temporaries)};
  FileFault fault = last_fault();
  if (fault == FileFault::denied) {
    // A folder in the file's place is denied too; a read-only file says so.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {nullptr, FileFault::not_a_file};
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return {nullptr, FileFault::read_only};
  }
  return {nullptr, fault};
}

NewFileStart make_windows_new_file(const std::wstring& path, NewFileWay way, WindowsTemporaryFiles& temporaries) {
  switch (way) {
    case NewFileWay::unnamed_then_linked:
    case NewFileWay::hidden_then_linked:
      return {nullptr, FileFault::unsupported};
    case NewFileWay::hidden_then_renamed: {
      std::wstring hidden;
      bool folder_refuses = false;
      Handle file = create_hidden(path, hidden, folder_refuses);
      if (hidden.empty()) return {nullptr, last_fault()};
      return {std::make_unique<WindowsNewFile>(std::move(file), path, std::move(hidden), temporaries),
              FileFault::none};
    }
    case NewFileWay::at_the_name:
      break;
  }
  Handle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return {nullptr, last_fault()};
  return {std::make_unique<WindowsNewFile>(std::move(file), path, std::wstring(), temporaries), FileFault::none};
}

std::unique_ptr<EndingHeld> hold_windows_console_events() { return std::make_unique<ConsoleEventsHeld>(); }
