// Windows files for the target image, named relative to the current folder.
#include "host/windows/file_system.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "copy_command/copy_command.h"
#include "host/windows/replacement.h"
#include "host/wtf8.h"
#include "target/case_candidates.h"
#include "target/replacement.h"

namespace {

class WindowsReader final : public FileReader {
 public:
  explicit WindowsReader(Handle file) : file_(std::move(file)) {}
  FileStamp stamp() const override {
    FileStamp stamp;
    stamp_of(file_.get(), stamp);
    return stamp;
  }

 private:
  long read_some(std::uint8_t* buffer, std::size_t count) override {
    DWORD read = 0;
    if (!ReadFile(file_.get(), buffer, static_cast<DWORD>(count), &read, nullptr)) return -1;
    return static_cast<long>(read);
  }

  Handle file_;
};

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Where the target is: a path the wide API takes as it is, ending in the
// name as the folder lists it, so that a save or a re-creation keeps its case.
struct WindowsPlace final : TargetPlace {
  WindowsPlace(std::wstring path_in, bool link_in) : path(std::move(path_in)), link(link_in) {}
  bool through_link() const override { return link; }
  std::wstring path;
  bool link;  // the name was a symbolic link or a junction when it was found
};

const std::wstring& path_of(const TargetPlace& place) { return static_cast<const WindowsPlace&>(place).path; }

// What the path leads to once links are followed: its attributes, or empty.
std::optional<DWORD> followed_attributes(const std::wstring& path) {
  Handle file(CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  return info.dwFileAttributes;
}

// The target held with access 0; reading reopens that very file.
class WindowsTargetFile final : public TargetFile {
 public:
  explicit WindowsTargetFile(Handle file) : file_(std::move(file)) {}

  std::optional<FileStamp> stamp() const override {
    FileStamp stamp;
    if (!stamp_of(file_.get(), stamp)) return std::nullopt;
    return stamp;
  }

  ReaderStart open_for_reading() override {
    Handle reading(ReOpenFile(file_.get(), GENERIC_READ, share_all, 0));
    if (!reading.valid()) return {nullptr, file_fault_of(GetLastError())};
    return {std::make_unique<WindowsReader>(std::move(reading)), FileFault::none};
  }

 private:
  Handle file_;
};

// The path as Windows resolves it against the drive's current folder; as it
// is where that fails.
std::wstring full_path(const std::wstring& path) {
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  return full;
}

// Why the file at `path` could not be opened: a folder there is named so,
// not taken for a file without the right to it.
FileFault opening_fault(const std::wstring& path) {
  DWORD error = GetLastError();
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (access_denied(error) && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return FileFault::a_folder;
  }
  return file_fault_of(error);
}

// The folder's entries whose names may stand for `wanted`, each with the
// file it leads to; empty when the folder cannot be listed.
std::vector<FolderEntry> entries_like(const std::wstring& folder, const std::wstring& wanted) {
  std::vector<FolderEntry> entries;
  std::string wanted_name = to_wtf8(wanted);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    std::string name = to_wtf8(found.cFileName);
    if (!may_stand_for(name, wanted_name)) continue;
    Handle file(CreateFileW((folder + found.cFileName).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) continue;
    bool regular = GetFileType(file.get()) == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    entries.push_back({std::move(name), regular, info.dwVolumeSerialNumber,
                       static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

// The path with its last part as the folder lists it (KX.EXE for kx.exe),
// and whether that entry is a link; the path as it is where nothing has it.
// Two files whose names differ only in case (a case-sensitive folder) are
// refused even when one has the name exactly: Win32 calls may reach either.
TargetSearch place_at(const std::wstring& typed) {
  std::wstring path = api_path(typed);
  std::size_t last = path.find_last_of(L"\\/");
  std::wstring folder = last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
  std::wstring wanted = path.substr(folder.size());
  std::vector<std::string> twins = case_candidates(entries_like(folder, wanted), to_wtf8(wanted));
  if (twins.size() > 1) {
    TargetSearch refused{nullptr, std::move(twins)};
    refused.path_cannot_choose = true;
    return refused;
  }
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {std::make_unique<WindowsPlace>(path, false), {}};
  FindClose(search);
  bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return {std::make_unique<WindowsPlace>(folder + found.cFileName, link), {}};
}

// Seconds since 1970 of a file time (100-nanosecond ticks since 1601).
std::int64_t unix_seconds(const FILETIME& time) {
  constexpr std::int64_t ticks_from_1601_to_1970 = 116444736000000000;
  std::int64_t ticks = (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return (ticks - ticks_from_1601_to_1970) / 10000000;
}

// Wine's ReplaceFileW names the file it moves the old one to by
// GetTempFileNameW: rf, up to four hexadecimal digits, .tmp.
bool replace_file_own_name(std::string_view name) {
  if (name.size() < 7 || name.size() > 10 || !name.starts_with("rf") || !name.ends_with(".tmp")) return false;
  std::string_view digits = name.substr(2, name.size() - 6);
  return std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// What a file beside the target holds, by its name; nullopt for a file of no save's.
std::optional<LeftoverHolds> leftover_holds(std::string_view name, std::string_view base) {
  constexpr std::string_view backup = ".old";
  if (bears_sibling_name(name, base)) return LeftoverHolds::new_image;
  if (name.ends_with(backup) && bears_sibling_name(name.substr(0, name.size() - backup.size()), base)) {
    return LeftoverHolds::old_image;
  }
  if (replace_file_own_name(name)) return LeftoverHolds::replace_own;
  return std::nullopt;
}

// The files beside the target that a save left: its siblings, the old file
// it set aside, and ReplaceFileW's own; sorted. Where nothing has the
// target's name, each that holds an image comes with the commands that put
// it back.
std::vector<Leftover> leftovers_beside(const std::wstring& target) {
  std::size_t last = target.find_last_of(L"\\/");
  std::wstring folder = last == std::wstring::npos ? std::wstring() : target.substr(0, last + 1);
  std::string base = to_wtf8(target.substr(folder.size()));
  bool target_missing = GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES;
  std::vector<Leftover> found;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    std::string name = to_wtf8(entry.cFileName);
    std::optional<LeftoverHolds> holds = leftover_holds(name, base);
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !holds) continue;
    std::string path = to_wtf8(folder) + name;
    std::int64_t size = (static_cast<std::int64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    // The sibling was made hidden; the old file and ReplaceFileW's have
    // the target's attributes, whatever they were.
    bool hidden = *holds == LeftoverHolds::new_image;
    Leftover leftover{path, windows_removal(path, hidden), size, unix_seconds(entry.ftLastWriteTime), *holds};
    if (target_missing && size > 0) leftover.restore_commands = windows_rename(path, base, hidden);
    found.push_back(std::move(leftover));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(found.begin(), found.end(), [](const Leftover& a, const Leftover& b) { return a.path < b.path; });
  return found;
}

class WindowsFileSystem final : public FileSystem {
 public:
  explicit WindowsFileSystem(WindowsTemporaryFiles& temporaries) : temporaries_(temporaries) {}

  // Names ignore case here, so kx.exe is KX.EXE without a search. A path is
  // made full as Windows makes it: C:kx.exe in drive C's current folder, Z:
  // that drive's current folder, not its root.
  TargetSearch find_target(std::string_view path) override {
    if (path.empty()) return place_at(L"kx.exe");
    std::wstring wide = full_path(from_wtf8(path));
    // Windows makes a reserved name (CON, NUL, COM1, nul.txt, folder\aux)
    // a device's path; it is never opened, since a device may wait or act.
    if (wide.starts_with(L"\\\\.\\")) return {nullptr, {}, FileFault::a_device};
    std::optional<DWORD> attributes = followed_attributes(api_path(wide));
    if (!attributes) return {nullptr, {}, file_fault_of(GetLastError())};
    if (*attributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!wide.ends_with(L'\\') && !wide.ends_with(L'/')) wide += L'\\';
      TargetSearch found = place_at(wide + L"kx.exe");
      std::string given(path);
      found.looked_for = given + (given.ends_with('\\') || given.ends_with('/') ? "" : "\\") + "kx.exe";
      return found;
    }
    return place_at(wide);
  }

  // Access 0 needs no read right and still gives the file's status.
  TargetFileStart open_for_status(const TargetPlace& place) override {
    Handle file(CreateFileW(path_of(place).c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file.valid()) return {nullptr, opening_fault(path_of(place))};
    return {std::make_unique<WindowsTargetFile>(std::move(file)), FileFault::none};
  }

  TextRead read_whole_file(std::string_view path) override {
    std::optional<std::string> text = ::read_whole_file(api_path(from_wtf8(path)));
    return {text, text ? FileFault::none : file_fault_of(GetLastError())};
  }

  SaveTargetStart open_for_saving(const TargetPlace& place) override {
    return open_windows_save_target(path_of(place), temporaries_);
  }

  NewFileStart make_new_file(const TargetPlace& place, NewFileWay way) override {
    return make_windows_new_file(path_of(place), way, temporaries_);
  }

  std::vector<Leftover> leftovers(const TargetPlace& place) override { return leftovers_beside(path_of(place)); }

  std::unique_ptr<EndingHeld> hold_ending_signals() override { return hold_windows_console_events(); }

  void pause_before_retry() override { Sleep(50); }

 private:
  WindowsTemporaryFiles& temporaries_;
};

}  // namespace

// A path past MAX_PATH is made absolute and given the long-path prefix, in
// its UNC form for a share, which lifts the limit.
std::wstring api_path(const std::wstring& path) {
  if (path.size() < MAX_PATH || path.starts_with(L"\\\\?\\")) return path;
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  full.resize(length);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::optional<std::string> read_whole_file(const std::wstring& path) {
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  return read_bounded_text([&](char* buffer, std::size_t size) -> long long {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, static_cast<DWORD>(size), &got, nullptr)) return -1;
    return got;
  });
}

bool stamp_of(HANDLE file, FileStamp& stamp, DWORD* links, DWORD* attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.file_id = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  stamp.size = static_cast<std::int64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  // FILETIME: 100-nanosecond ticks.
  stamp.modified = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                             info.ftLastWriteTime.dwLowDateTime);
  // The change time, which covers status changes and cannot be set back.
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) stamp.changed = basic.ChangeTime.QuadPart;
  stamp.links = info.nNumberOfLinks;
  if (links != nullptr) *links = info.nNumberOfLinks;
  if (attributes != nullptr) *attributes = info.dwFileAttributes;
  return true;
}

std::unique_ptr<FileSystem> open_windows_file_system(WindowsTemporaryFiles& temporaries) {
  return std::make_unique<WindowsFileSystem>(temporaries);
}
