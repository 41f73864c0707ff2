// Windows files for the target image, named relative to the current folder.
#include "host/windows/file_system.h"

#include "host/windows/replacement.h"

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

std::wstring wide_name(const char* name) {
  int length = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length - 1 : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), length);
  return wide;
}

class WindowsFileSystem final : public FileSystem {
 public:
  std::int64_t file_size(const char* name) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide_name(name).c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<std::int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  }

  std::unique_ptr<FileReader> open_for_reading(const char* name) override {
    Handle file(CreateFileW(wide_name(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return nullptr;
    return std::make_unique<WindowsReader>(std::move(file));
  }

  SaveTargetStart open_for_saving(const char* name, const FileStamp& expected) override {
    return open_windows_save_target(wide_name(name), expected);
  }
};

}  // namespace

bool stamp_of(HANDLE file, FileStamp& stamp, DWORD* links, DWORD* attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.file_id = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  stamp.size = static_cast<std::int64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  // FILETIME: 100-nanosecond ticks.
  stamp.modified = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                             info.ftLastWriteTime.dwLowDateTime);
  if (links != nullptr) *links = info.nNumberOfLinks;
  if (attributes != nullptr) *attributes = info.dwFileAttributes;
  return true;
}

FileSystem& windows_file_system() {
  static WindowsFileSystem files;
  return files;
}
