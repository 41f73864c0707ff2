// What an errno means for a save.
#pragma once

#include <cerrno>

#include "target/file_system.h"

// A facility this file system or host lacks. Linux gives ENOTSUP and
// EOPNOTSUPP one number; macOS and the BSDs give them two, and say either.
inline bool is_unsupported(int error) { return error == EOPNOTSUPP || error == ENOTSUP; }

inline FileFault file_fault_of(int error) {
  switch (error) {
    case 0:
      return FileFault::none;
    case ENOENT:
      return FileFault::not_found;
    case ENOTDIR:  // a file where a folder of a link's path was
    case EISDIR:   // a folder in the file's place
    case ELOOP:    // a link in the file's place, which is never followed there
    case ENXIO:    // a FIFO or a device with nobody at its other end
      return FileFault::not_a_file;
    case EEXIST:
      return FileFault::taken;
    case EWOULDBLOCK:
      return FileFault::locked;
    case EROFS:
      return FileFault::read_only;
    case EACCES:
    case EPERM:
      return FileFault::denied;
    case ETXTBSY:
      return FileFault::in_use;
    case ENOSPC:
    case EDQUOT:
      return FileFault::no_space;
    case EFBIG:
      return FileFault::too_large;
    case EIO:
      return FileFault::io_error;
    default:
      return FileFault::failed;
  }
}

// The fault of the call that just failed.
inline FileFault last_fault() { return file_fault_of(errno); }

// True when a file system refuses a step outright (bindfs --chmod-deny,
// fusefat, an immutable folder), whatever the file: the save takes its
// next way rather than fail.
inline bool refused_by_file_system(int error) { return error == ENOSYS || error == EPERM || error == EACCES; }

// Of a call that gave the name a new file: the errors that say this way
// does not work on this file system, so that the next one is tried.
inline FileFault naming_fault_of(int error) {
  switch (error) {
    case EPERM:
    case EINVAL:
    case ENOSYS:
    case EXDEV:
    case EMLINK:
      return FileFault::unsupported;
    default:
      return is_unsupported(error) ? FileFault::unsupported : file_fault_of(error);
  }
}

// Of an unlink that failed: true when it says the entry is a folder, which
// takes a removal of its own. Linux says EISDIR; macOS and the BSDs say
// EPERM, which also says a file that may not be removed, so that only the
// entry's own type tells the two apart.
inline bool unlink_met_a_folder(int error, bool entry_is_folder) {
  return error == EISDIR || (error == EPERM && entry_is_folder);
}
