#include "host/error_classifier.h"

#include <initializer_list>
#include <utility>

FileFault ErrorClassifier::fault_of(int error) const {
  if (error == 0) return FileFault::none;
  // In the order of the names' meanings; a number two names share finds
  // the first.
  using enum ErrorName;
  static constexpr std::pair<ErrorName, FileFault> faults[] = {
      {enoent, FileFault::not_found},
      {enotdir, FileFault::not_a_file},  // a file where a folder of a link's path was
      {eisdir, FileFault::not_a_file},   // a folder in the file's place
      {eloop, FileFault::not_a_file},    // a link in the file's place, which is never followed there
      {enxio, FileFault::not_a_file},    // a FIFO or a device with nobody at its other end
      {eexist, FileFault::taken},
      {ewouldblock, FileFault::locked},
      {eagain, FileFault::locked},
      {erofs, FileFault::read_only},
      {eacces, FileFault::denied},
      {eperm, FileFault::denied},
      {etxtbsy, FileFault::in_use},
      {enospc, FileFault::no_space},
      {edquot, FileFault::no_space},
      {efbig, FileFault::too_large},
      {eio, FileFault::io_error},
  };
  for (auto [name, fault] : faults) {
    if (is(error, name)) return fault;
  }
  return FileFault::failed;
}

FileFault ErrorClassifier::naming_fault_of(int error) const {
  using enum ErrorName;
  for (ErrorName name : {eperm, einval, enosys, exdev, emlink}) {
    if (is(error, name)) return FileFault::unsupported;
  }
  return unsupported(error) ? FileFault::unsupported : fault_of(error);
}

Exchanged ErrorClassifier::refused_exchange(int error) const {
  if (is(error, ErrorName::einval) || is(error, ErrorName::enosys) || unsupported(error)) return Exchanged::unsupported;
  return beyond_rename(error) ? Exchanged::rewrite_in_place : Exchanged::failed;
}

LockTry ErrorClassifier::refused_lock(int error) const {
  if (is(error, ErrorName::enolck) || unsupported(error) || is(error, ErrorName::einval)) return LockTry::no_locks;
  bool held = would_block(error) || is(error, ErrorName::eacces) || interrupted(error);
  return held ? LockTry::held_elsewhere : LockTry::failed;
}

NameTry ErrorClassifier::name_try_of(int error) const {
  if (is(error, ErrorName::eexist)) return NameTry::taken;
  return is(error, ErrorName::enametoolong) ? NameTry::too_long : NameTry::failed;
}
