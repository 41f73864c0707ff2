// The new contents go to a file beside the target, are flushed to disk and
// then put in its place by ReplaceFileW, which keeps the old file's
// attributes and security, or by MoveFileExW where that is refused. A file
// with several hard links, or in a folder that takes no new file, is
// rewritten in place: only the bytes that changed, never truncated.
#include "host/windows/replacement.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "host/windows/file_system.h"
#include "target/changed_runs.h"

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int most_name_attempts = 100;

ReplaceRefusal refusal_for(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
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
std::optional<std::wstring> final_name(HANDLE file) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(length + 1);
  }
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

// Ctrl-C waits until the save is over and cleaned up.
class CtrlCHeld {
 public:
  CtrlCHeld() { SetConsoleCtrlHandler(nullptr, TRUE); }
  ~CtrlCHeld() { SetConsoleCtrlHandler(nullptr, FALSE); }
  CtrlCHeld(const CtrlCHeld&) = delete;
  CtrlCHeld& operator=(const CtrlCHeld&) = delete;
};

class WindowsReplacement final : public FileReplacement {
 public:
  ~WindowsReplacement() override {
    sibling_.reset();
    if (!sibling_name_.empty() && !replaced_) DeleteFileW(sibling_name_.c_str());
  }

  std::optional<ReplaceRefusal> open(const std::wstring& name, const FileStamp& expected);

  bool write(const std::uint8_t* bytes, std::size_t count) override {
    bool written = sibling_.valid() ? write_at(sibling_.get(), bytes, count, offset_) : write_changes(bytes, count);
    offset_ += count;
    return written;
  }

  bool commit() override {
    if (!sibling_.valid()) return FlushFileBuffers(target_.get()) != 0;
    if (!FlushFileBuffers(sibling_.get())) return false;
    sibling_.reset();
    target_.reset();  // the file being replaced must not be held open
    SetFileAttributesW(sibling_name_.c_str(), settable_attributes(attributes_));
    replaced_ = ReplaceFileW(real_name_.c_str(), sibling_name_.c_str(), nullptr,
                             REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) ||
                MoveFileExW(sibling_name_.c_str(), real_name_.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return replaced_;
  }

  std::optional<FileStamp> stamp_after_failure() const override {
    if (!written_in_place_) return std::nullopt;
    FileStamp stamp;
    if (!stamp_of(target_.get(), stamp)) return std::nullopt;
    return stamp;
  }

 private:
  bool write_changes(const std::uint8_t* bytes, std::size_t count);
  std::optional<ReplaceRefusal> make_sibling();

  CtrlCHeld held_;  // first member: held for the whole save, cleanup included
  Handle target_;
  std::wstring real_name_;
  DWORD attributes_ = 0;
  Handle sibling_;
  std::wstring sibling_name_;
  std::uint64_t offset_ = 0;
  std::vector<std::uint8_t> on_disk_;
  bool written_in_place_ = false;
  bool replaced_ = false;
};

std::optional<ReplaceRefusal> WindowsReplacement::open(const std::wstring& name, const FileStamp& expected) {
  // Opening for writing does not truncate; it proves the file takes writing.
  target_ = Handle(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target_.valid()) return refusal_for(GetLastError());
  FileStamp now;
  DWORD links = 0;
  if (!stamp_of(target_.get(), now, &links, &attributes_)) return ReplaceRefusal::failed;
  if (now != expected) return ReplaceRefusal::changed;
  // Some hosts let a privileged user write a read-only file; it is refused all the same.
  if (attributes_ & FILE_ATTRIBUTE_READONLY) return ReplaceRefusal::cannot_open;
  std::optional<std::wstring> real = final_name(target_.get());
  if (!real) return ReplaceRefusal::failed;
  real_name_ = std::move(*real);
  if (links > 1) return std::nullopt;
  return make_sibling();
}

std::optional<ReplaceRefusal> WindowsReplacement::make_sibling() {
  std::size_t slash = real_name_.rfind(L'\\');
  std::wstring folder = real_name_.substr(0, slash + 1);
  std::wstring base = real_name_.substr(slash + 1);
  for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
    std::wstring candidate = folder + L"." + base + L".tamiro-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(attempt);
    sibling_ = Handle(CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (sibling_.valid()) {
      sibling_name_ = candidate;
      return std::nullopt;
    }
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) return std::nullopt;  // the folder takes no new file: in place
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return ReplaceRefusal::failed;
  }
  return ReplaceRefusal::failed;
}

// In place, only the bytes that differ from what the file holds are written.
bool WindowsReplacement::write_changes(const std::uint8_t* bytes, std::size_t count) {
  on_disk_.resize(count);
  if (!read_at(target_.get(), on_disk_.data(), count, offset_)) on_disk_.clear();
  for (ByteRun run : changed_runs({bytes, count}, on_disk_)) {
    written_in_place_ = true;
    if (!write_at(target_.get(), bytes + run.start, run.length, offset_ + run.start)) return false;
  }
  return true;
}

}  // namespace

ReplacementStart begin_windows_replacement(const std::wstring& name, const FileStamp& expected) {
  auto replacement = std::make_unique<WindowsReplacement>();
  if (std::optional<ReplaceRefusal> refusal = replacement->open(name, expected)) return {nullptr, *refusal};
  return {std::move(replacement), ReplaceRefusal::failed};
}
