// This host's errno numbers, and the one classifier that judges them: every
// host file asks it what an errno means and compares none by itself.
#pragma once

#include <cerrno>

#include "host/error_classifier.h"
#include "target/file_system.h"

// The numbers of this host's <cerrno>, in the order of ErrorName.
inline constexpr ErrnoTable posix_errno_table = {
    E2BIG,  EACCES,       EAGAIN, EBADF,  EBUSY,  EDQUOT,  EEXIST,  EFBIG,   EINTR, EINVAL, EIO,   EISDIR,
    ELOOP,  EMLINK,       ENAMETOOLONG, ENOENT, ENOLCK, ENOSPC, ENOSYS, ENOTDIR, ENOTSUP, ENOTTY, ENXIO, EOPNOTSUPP,
    EPERM,  EROFS,        ETXTBSY, EWOULDBLOCK, EXDEV,  ERANGE, ENODATA,
};

// The tables written out by hand are this host's where it is theirs (the
// stand-in of Darwin's calls gives ENOTSUP a number of its own).
#if defined(__APPLE__)
static_assert(posix_errno_table == darwin_errno_table);
#elif defined(__linux__) && !defined(TAMIRO_DARWIN_STANDIN) && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__))
static_assert(posix_errno_table == linux_errno_table);
#endif

inline constexpr ErrorClassifier posix_errors{posix_errno_table};

inline FileFault file_fault_of(int error) { return posix_errors.fault_of(error); }

// The fault of the call that just failed.
inline FileFault last_fault() { return file_fault_of(errno); }
