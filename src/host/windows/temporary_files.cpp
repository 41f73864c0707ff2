#include "host/windows/temporary_files.h"

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A console handler reaches only static state: the registry of the run, while it lives.
WindowsTemporaryFiles* volatile registry_of_the_run = nullptr;

HANDLE handle_of(TemporaryFolder folder) { return reinterpret_cast<HANDLE>(folder); }

// The entry's full name, through the folder's name now: a folder renamed
// since still holds its entry. The buffer holds the longest name the wide
// API takes, and the name keeps its long-path prefix.
std::wstring entry_path(TemporaryFolder folder, const wchar_t* name) {
  constexpr DWORD longest_name = 32768;
  std::wstring path(longest_name, L'\0');
  DWORD length =
      GetFinalPathNameByHandleW(handle_of(folder), path.data(), longest_name, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= longest_name) return {};
  path.resize(length);
  if (!path.ends_with(L'\\')) path += L'\\';
  return path + name;
}

}  // namespace

FileIdentity identity_of_open(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return {};
  return {info.dwVolumeSerialNumber, static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

// A separator at the end is left off but for a drive's root.
HANDLE open_folder_to_hold(const std::wstring& path) {
  std::wstring folder = path;
  if (folder.size() > 3 && folder.ends_with(L'\\')) folder.pop_back();
  return CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

TemporaryFolder WindowsTemporaries::Calls::hold_folder(TemporaryFolder folder) {
  HANDLE held = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle_of(folder), GetCurrentProcess(), &held, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return -1;
  }
  return reinterpret_cast<TemporaryFolder>(held);
}

void WindowsTemporaries::Calls::let_go_folder(TemporaryFolder held) { CloseHandle(handle_of(held)); }

// The name itself, a link or junction never followed: one of those in the
// entry's place is not what was made.
std::optional<FileIdentity> WindowsTemporaries::Calls::identity_of(TemporaryFolder folder, const wchar_t* name,
                                                                   TemporaryKind kind) {
  std::wstring path = entry_path(folder, name);
  if (path.empty()) return std::nullopt;
  HANDLE entry = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(entry, &info);
  CloseHandle(entry);
  if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return std::nullopt;
  bool a_folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (a_folder != (kind == TemporaryKind::folder)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

// A hidden or system file is removed as any other; a read-only one is not ours.
bool WindowsTemporaries::Calls::remove_file(TemporaryFolder folder, const wchar_t* name) {
  std::wstring path = entry_path(folder, name);
  return !path.empty() && DeleteFileW(path.c_str());
}

bool WindowsTemporaries::Calls::remove_folder(TemporaryFolder folder, const wchar_t* name) {
  std::wstring path = entry_path(folder, name);
  return !path.empty() && RemoveDirectoryW(path.c_str());
}

WindowsTemporaries::WindowsTemporaries() { registry_of_the_run = &files_; }

// What an owner left registered at the run's end goes too.
WindowsTemporaries::~WindowsTemporaries() {
  files_.end_cut_short();
  registry_of_the_run = nullptr;
}

void remove_temporaries_cut_short() {
  if (WindowsTemporaryFiles* registry = registry_of_the_run) registry->end_cut_short();
}
