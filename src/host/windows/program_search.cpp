#include "host/windows/program_search.h"

#include <windows.h>

#include <vector>

#include "host/windows/edit_session.h"

namespace {

// The path as GetFullPathNameW makes it; as it is where that fails.
std::wstring normalized(const std::wstring& path) {
  wchar_t full[MAX_PATH * 4];
  DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) return path;
  std::wstring result(full, length);
  while (result.size() > 3 && (result.back() == L'\\' || result.back() == L'/')) result.pop_back();
  return result;
}

bool same_folder(const std::wstring& a, const std::wstring& b) {
  std::wstring left = normalized(a);
  std::wstring right = normalized(b);
  return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                              static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

// An absolute folder: a drive and a separator (C:\), or a share (\\server).
bool absolute(const std::wstring& path) {
  bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  return drive || path.starts_with(L"\\\\");
}

bool is_file(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::wstring> split(const std::wstring& list) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(L';', start);
    if (end == std::wstring::npos) end = list.size();
    std::wstring part = list.substr(start, end - start);
    std::erase(part, L'"');
    if (!part.empty()) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

std::wstring own_folder() {
  wchar_t path[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4) return {};
  std::wstring own(path, length);
  return own.substr(0, own.find_last_of(L"\\/"));
}

// The names to look for: the name itself where it has an extension, else
// the name with each of %PATHEXT%'s.
std::vector<std::wstring> names_for(const std::wstring& program) {
  if (program.find(L'.') != std::wstring::npos) return {program};
  std::wstring extensions = windows_variable(L"PATHEXT");
  if (extensions.empty()) extensions = L".COM;.EXE;.BAT;.CMD";
  std::vector<std::wstring> names;
  for (const std::wstring& extension : split(extensions)) names.push_back(program + extension);
  return names;
}

}  // namespace

std::wstring system_program(const wchar_t* name) {
  wchar_t folder[MAX_PATH + 1];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\" + name;
}

std::wstring command_interpreter() {
  std::wstring given = windows_variable(L"ComSpec");
  if (absolute(given) && is_file(given)) return given;
  return system_program(L"cmd.exe");
}

std::optional<std::wstring> program_path(const std::wstring& program) {
  if (program.find_first_of(L"\\/:") != std::wstring::npos) return program;
  std::wstring own = own_folder();
  for (const std::wstring& folder : split(windows_variable(L"PATH"))) {
    if (!absolute(folder) || (!own.empty() && same_folder(folder, own))) continue;
    std::wstring base = folder.back() == L'\\' || folder.back() == L'/' ? folder : folder + L"\\";
    for (const std::wstring& name : names_for(program)) {
      if (is_file(base + name)) return base + name;
    }
  }
  return std::nullopt;
}
