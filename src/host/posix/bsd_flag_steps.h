// The flag seams of extensions.h for a host with the BSD family's flags,
// over the host's two calls: its read of a file's flags and its chflags,
// whose argument is an unsigned int on Darwin and an unsigned long on
// FreeBSD.
#pragma once

#include <optional>

#include "host/posix/bsd_flags.h"
#include "host/posix/extensions.h"

namespace bsd_flags {

using FlagsOf = std::optional<unsigned long> (*)(int fd);
using SetFlags = int (*)(int fd, unsigned long flags);

// A file whose flags cannot be read is rewritten in place, as one that
// carries a flag no sibling may take.
inline bool no_sibling_keeps_flags(int fd, FlagsOf flags_of) {
  std::optional<unsigned long> flags = flags_of(fd);
  return !flags || no_sibling_keeps(*flags);
}

inline InodeFlags copyable_flags(int fd, FlagsOf flags_of) {
  InodeFlags flags;
  flags.flags = flags_of(fd).value_or(0) & kept;
  return flags;
}

// The owner's flags set as wanted, the others as they are, and read back.
inline bool set_kept_flags(int fd, const InodeFlags& wanted, FlagsOf flags_of, SetFlags set_flags) {
  if (wanted.flags == 0) return true;
  std::optional<unsigned long> now = flags_of(fd);
  if (!now) return false;
  if ((*now & kept) != wanted.flags && set_flags(fd, (*now & ~kept) | wanted.flags) != 0) return false;
  now = flags_of(fd);
  return now && (*now & kept) == wanted.flags;
}

}  // namespace bsd_flags
