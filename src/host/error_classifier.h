// Every errno a POSIX host's call gives is judged here, and only here: the
// host files pass the number on and ask what it means. The judgement goes
// through a host's table of names to numbers, so that names which one host
// gives one number and another gives two (ENOTSUP and EOPNOTSUPP, EAGAIN and
// EWOULDBLOCK) are both asked for, and so that a test on Linux can judge
// with Darwin's numbers. Portable: no platform header.
#pragma once

#include <array>
#include <cstddef>

#include "target/file_system.h"
#include "target/replacement.h"

// The errno names the POSIX host's calls give and the classifier tells apart.
enum class ErrorName : std::size_t {
  e2big, eacces, eagain, ebadf, ebusy, edquot, eexist, efbig, eintr, einval, eio, eisdir, eloop,
  emlink, enametoolong, enoent, enolck, enospc, enosys, enotdir, enotsup, enotty, enxio, eopnotsupp,
  eperm, erofs, etxtbsy, ewouldblock, exdev, erange, enodata,
  count,
};

// A host's number for each name, in the order of ErrorName.
using ErrnoTable = std::array<int, static_cast<std::size_t>(ErrorName::count)>;

// Darwin's numbers, as its intro(2) lists them: ENOTSUP and EOPNOTSUPP are
// two, EAGAIN and EWOULDBLOCK one.
inline constexpr ErrnoTable darwin_errno_table = {
    7,  13, 35, 9,  16, 69, 17, 27, 4,  22, 5,  21, 62,  //
    31, 63, 2,  77, 28, 78, 20, 45, 25, 6,  102,         //
    1,  30, 26, 35, 18, 34, 96,
};

// Linux's numbers (x86, ARM, RISC-V), as its errno(3) lists them: ENOTSUP
// and EOPNOTSUPP are one, and so are EAGAIN and EWOULDBLOCK.
inline constexpr ErrnoTable linux_errno_table = {
    7,  13, 11, 9,  16, 122, 17, 27, 4,  22, 5,  21, 40,  //
    31, 36, 2,  37, 28, 38,  20, 95, 25, 6,  95,          //
    1,  30, 26, 11, 18, 34, 61,
};

class ErrorClassifier {
 public:
  constexpr explicit ErrorClassifier(const ErrnoTable& table) : table_(table) {}

  // What the error means for a save: the message's reason, and what comes next.
  FileFault fault_of(int error) const;
  // Of a call that gave a name to a new file: the errors that say this way
  // does not work on this file system, so that the next one is tried.
  FileFault naming_fault_of(int error) const;
  // A facility this file system or host lacks, under either of its names.
  bool unsupported(int error) const { return is(error, ErrorName::enotsup) || is(error, ErrorName::eopnotsupp); }
  // A file system that refuses a step outright (bindfs --chmod-deny,
  // fusefat, an immutable folder), whatever the file.
  bool refused_by_file_system(int error) const {
    return is(error, ErrorName::enosys) || is(error, ErrorName::eperm) || is(error, ErrorName::eacces);
  }
  // A swap of two names refused before anything moved: a plain rename must
  // do, or, where no rename reaches the place, a rewrite in place.
  Exchanged refused_exchange(int error) const;
  // A rename that found the place mounted on its own, or across a mount.
  bool beyond_rename(int error) const { return is(error, ErrorName::ebusy) || is(error, ErrorName::exdev); }
  // The save's lock: none on this file system, or another holds it
  // (EWOULDBLOCK from flock; EAGAIN or EACCES from fcntl).
  LockTry refused_lock(int error) const;
  // Of removing an extended attribute: none was there to remove. xfs lists
  // the ACL a folder's default gives a new file, yet says so when asked to
  // remove it; the file then has what it should.
  bool attribute_not_there(int error) const { return is(error, ErrorName::enodata); }
  // Of a try at a hidden sibling's name.
  NameTry name_try_of(int error) const;
  // Of a try at an unnamed file: only that there are none here.
  bool no_unnamed_files(int error) const {
    return unsupported(error) || is(error, ErrorName::eisdir) || is(error, ErrorName::einval);
  }
  // Of a flush: the file or its file system has nothing to flush.
  bool nothing_to_flush(int error) const { return is(error, ErrorName::einval) || is(error, ErrorName::erofs); }
  // Of Darwin's full flush: the file system refuses it, and fsync must do.
  bool no_full_flush(int error) const {
    return is(error, ErrorName::einval) || is(error, ErrorName::enotty) || unsupported(error);
  }
  // Of a readlink: no link there, or nothing at all; the open that follows tells which.
  bool not_a_link(int error) const { return is(error, ErrorName::einval) || is(error, ErrorName::enoent); }
  // Of a new file: the file system takes no writing at all.
  bool refuses_new_files(int error) const { return refused_by_file_system(error) || is(error, ErrorName::erofs); }
  // Of an open for reading and writing: reading may be what is denied.
  bool denied(int error) const { return is(error, ErrorName::eacces); }
  // Of an open for writing: a flag may forbid every change.
  bool not_permitted(int error) const { return is(error, ErrorName::eperm); }
  bool name_taken(int error) const { return is(error, ErrorName::eexist); }
  bool not_found(int error) const { return is(error, ErrorName::enoent); }
  bool a_folder(int error) const { return is(error, ErrorName::eisdir); }
  // Of an unlink: the entry is a folder, which takes a removal of its own.
  // Linux says EISDIR; macOS and the BSDs say EPERM, which also says a file
  // that may not be removed, so that the entry's own type tells them apart.
  bool unlink_met_a_folder(int error, bool entry_is_folder) const {
    return a_folder(error) || (is(error, ErrorName::eperm) && entry_is_folder);
  }
  bool interrupted(int error) const { return is(error, ErrorName::eintr); }
  bool would_block(int error) const { return is(error, ErrorName::eagain) || is(error, ErrorName::ewouldblock); }
  bool not_open(int error) const { return is(error, ErrorName::ebadf); }
  // Of a list asked for into a buffer: too small for it.
  bool too_small(int error) const { return is(error, ErrorName::erange); }
  // Of iconv: the output buffer is full, or the input ends inside a character.
  bool output_full(int error) const { return is(error, ErrorName::e2big); }
  bool input_cut_short(int error) const { return is(error, ErrorName::einval); }

  // The host's number for a name.
  constexpr int number(ErrorName name) const { return table_[static_cast<std::size_t>(name)]; }

 private:
  constexpr bool is(int error, ErrorName name) const { return error == number(name); }

  const ErrnoTable& table_;
};
