// The file flags of the BSD family (chflags), as Darwin and FreeBSD share
// them: which of a file's flags a new file made in its place carries, and
// which send the save to a rewrite in place instead.
#pragma once

#include <sys/stat.h>

namespace bsd_flags {

// Flags that stop a rename over the file or the removal of a name, or any
// write but an append: no sibling carries them. FreeBSD's UF_NOUNLINK is
// the owner's to set, so that a sibling given it could be neither renamed
// over the target nor removed.
#ifdef UF_NOUNLINK
inline constexpr unsigned long user_no_unlink = UF_NOUNLINK;
#else
inline constexpr unsigned long user_no_unlink = 0;
#endif
#ifdef SF_NOUNLINK
inline constexpr unsigned long system_no_unlink = SF_NOUNLINK;
#else
inline constexpr unsigned long system_no_unlink = 0;
#endif
inline constexpr unsigned long blocking = UF_APPEND | UF_IMMUTABLE | SF_APPEND | SF_IMMUTABLE | user_no_unlink |
                                          system_no_unlink;
// Darwin's compressed flag says how the old file's data is stored; the
// sibling's is written plain, and it carries nothing else.
#ifdef UF_COMPRESSED
inline constexpr unsigned long how_stored = UF_COMPRESSED;
#else
inline constexpr unsigned long how_stored = 0;
#endif

// The owner's flags, which the sibling is given.
inline constexpr unsigned long kept = UF_SETTABLE & ~(blocking | how_stored);

// True when a file with `flags` must be rewritten in place: it carries one
// that no sibling may take, or one of the system's, which only root sets
// and some of which nobody does.
inline constexpr bool no_sibling_keeps(unsigned long flags) { return (flags & ~(kept | how_stored)) != 0; }

// True when a file with `flags` takes no writing at all.
inline constexpr bool takes_no_change(unsigned long flags) {
  return (flags & (UF_APPEND | UF_IMMUTABLE | SF_APPEND | SF_IMMUTABLE)) != 0;
}

}  // namespace bsd_flags
