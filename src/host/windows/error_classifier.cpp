#include "host/windows/error_classifier.h"

FileFault file_fault_of(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return FileFault::none;
    case ERROR_FILE_NOT_FOUND:
      return FileFault::not_found;
    case ERROR_PATH_NOT_FOUND:
      return FileFault::path_not_found;
    case ERROR_DIRECTORY:
      return FileFault::not_a_file;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileFault::taken;
    case ERROR_LOCK_VIOLATION:
      return FileFault::locked;
    case ERROR_WRITE_PROTECT:
      return FileFault::read_only;
    case ERROR_ACCESS_DENIED:
      return FileFault::denied;
    case ERROR_SHARING_VIOLATION:
      return FileFault::in_use;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileFault::no_space;
    case ERROR_FILE_TOO_LARGE:
      return FileFault::too_large;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
      return FileFault::io_error;
    case ERROR_NOT_SUPPORTED:
    case ERROR_NOT_SAME_DEVICE:
      return FileFault::unsupported;
    default:
      return FileFault::failed;
  }
}

LockTry refused_lock(DWORD error) {
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return LockTry::held_elsewhere;
  return error == ERROR_NOT_SUPPORTED ? LockTry::no_locks : LockTry::failed;
}

bool name_taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

bool access_denied(DWORD error) { return error == ERROR_ACCESS_DENIED; }

bool held_by_another(DWORD error) { return error == ERROR_SHARING_VIOLATION; }

bool pipe_ended(DWORD error) { return error == ERROR_BROKEN_PIPE; }
