// The files of a Windows host.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "host/windows/temporary_files.h"
#include "target/file_system.h"

// The sibling and a new file's hidden name are registered in `temporaries`.
std::unique_ptr<FileSystem> open_windows_file_system(WindowsTemporaryFiles& temporaries);

// The path as the wide API takes it past MAX_PATH: absolute, with the
// long-path prefix; a shorter path as it is.
std::wstring api_path(const std::wstring& path);

// The whole of the file at `path`, or empty when it cannot be read.
std::optional<std::string> read_whole_file(const std::wstring& path);

// The stamp of an open file.
bool stamp_of(HANDLE file, FileStamp& stamp, DWORD* links = nullptr, DWORD* attributes = nullptr);

// An owned handle, closed when it goes.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.handle_;
      other.handle_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void reset() {
    if (valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};
