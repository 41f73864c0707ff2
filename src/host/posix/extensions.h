// What a POSIX host does with Linux's own facilities where it has them, each
// behind one small function: linux_extensions.cpp uses them, and
// portable_extensions.cpp gives the plain POSIX.1-2008 path that a BSD or
// macOS host takes. The build takes one of the two files
// (TAMIRO_LINUX_EXTENSIONS).
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "host/posix/descriptor.h"
#include "host/posix/stamp.h"

// A folder held for looking names up in it, which needs no read right where
// the host allows (O_PATH; O_SEARCH; else a folder opened for reading).
Descriptor open_folder_for_lookup(int at, const char* path);

// A file held for its status only, which needs no read right: a descriptor
// (O_PATH), or, without one, its folder and name, looked up again each time.
class StatusHold {
 public:
  // Empty when nothing is at the name or it cannot be examined.
  static std::optional<StatusHold> open(int folder, const std::string& name);
  // The status of the file held; -1 with errno when it cannot be had.
  int status(struct stat& out) const {
    return fd_.valid() ? ::fstat(fd_.get(), &out) : ::fstatat(folder_, name_.c_str(), &out, 0);
  }

 private:
  StatusHold(Descriptor fd, int folder, std::string name)
      : fd_(std::move(fd)), folder_(folder), name_(std::move(name)) {}
  Descriptor fd_;  // invalid where the host has no such descriptor
  int folder_;
  std::string name_;
};

// An unnamed new file in `folder` (O_TMPFILE) of the permission bits
// `mode` (less the umask), and its naming where nothing has the name.
// Invalid, with errno EOPNOTSUPP, where there are none.
Descriptor create_unnamed_file(int folder, mode_t mode);
int link_unnamed_file(int fd, int folder, const char* name);

// Renames `from` to `to` in `folder` only where `to` is free (renameat2 with
// RENAME_NOREPLACE; renameatx_np with RENAME_EXCL on macOS): -1 with EEXIST
// when taken, and with EINVAL where the host or the file system has no such
// rename.
int rename_if_free(int folder, const char* from, const char* to);

// Swaps the names `a` and `b` in `folder` in one step (renameat2 with
// RENAME_EXCHANGE; renameatx_np with RENAME_SWAP on Darwin): -1 with EINVAL
// where the host or the file system has no such swap.
int exchange_names(int folder, const char* a, const char* b);

// Flushes the file or folder `fd` to the disk itself: fsync, or on macOS
// F_FULLFSYNC, since its fsync stops at the drive's cache (with fsync where
// the file system refuses F_FULLFSYNC). 0, or -1 with errno.
int flush_to_disk(int fd);

// Flushes all of the file system that holds `fd`, for a folder that cannot
// be opened to be flushed itself (syncfs; else sync). -1 with ENOTSUP where
// the host's sync() only schedules the writes and so confirms nothing.
int flush_file_system(int fd);

// What `name` in `folder` is, not followed if it is a link: the file's
// identity, and whether it is a mount point of its own (a bind-mounted
// file), which no rename replaces, in one look (statx). `mount_root` is
// false where the host cannot tell: the rename's EBUSY or EXDEV then
// tells. 0, or -1 with errno.
int look_at_name(int folder, const char* name, FileIdentity& identity, bool& mount_root);

// A write lock over the whole file that POSIX record locks (fcntl F_SETLK,
// lockf) and other open-file-description locks see (F_OFD_SETLK), held
// until the descriptor's last copy closes: 0, or -1 with errno. -1 with
// ENOTSUP where the host has no such lock apart from flock, whose lock
// fcntl users see there (macOS, FreeBSD). A classic F_SETLK is never taken: it drops when any
// descriptor of the file closes, and on the BSDs it conflicts with our own
// flock.
int lock_open_file(int fd);
// The process that holds a record lock in the way of lock_open_file(), where
// the host names one (an open-file-description lock has no process); 0 when
// none is named.
long record_lock_holder(int fd);

// The effective user's rights over files that are not its own: to set any
// mode (CAP_FOWNER), to keep set-group-ID for any group (CAP_FSETID), and to
// set a capability (CAP_SETFCAP). Linux asks its capabilities, which root
// may lack (capsh --drop); elsewhere root has them all.
struct FileRights {
  bool any_mode = false;
  bool any_group = false;
  bool capabilities = false;
};
FileRights effective_file_rights();

// True when `fd` is a terminal, told by its terminal settings; else false,
// with errno EBADF for a closed descriptor. On Linux through the ioctl
// beneath tcgetattr, which the save's flag reads call anyway: each libc
// function costs the dynamic linker hundreds of instructions at its first
// call.
bool terminal_settings_readable(int fd);

// The names in a folder but for . and .., read through a descriptor of its
// own; empty when the folder cannot be listed.
std::vector<std::string> entry_names(int folder);
// What a listing says of an entry's kind, where the file system tells.
enum class ListedKind : unsigned char { unknown, link, not_a_link };
// The same, read through `folder` itself, a descriptor opened for reading
// and not read before, where the host reads a listing that way; `kinds`
// receives what the listing says of each name, in their order.
std::vector<std::string> entry_names_through(int folder, std::vector<ListedKind>& kinds);

// Extended attributes. Where the file system keeps none, a file has none and
// there is nothing to copy; where the host has no calls for them, they
// cannot be listed.
bool attribute_names(int fd, std::vector<std::string>& names);  // sorted; false when they cannot be listed
std::optional<std::string> attribute_value(int fd, const std::string& name);
int set_attribute(int fd, const std::string& name, const std::string& value);
int remove_attribute(int fd, const std::string& name);
// The name of the attribute that holds a file's capabilities, which a write
// or a new owner clears; empty where the host has none.
const char* capability_attribute();

// What a host keeps of a file apart from its attributes and its flags:
// Darwin's extended ACL and creation date. Given to `to` exactly, and
// compared; true where the host keeps none of them apart.
bool copy_acl_and_creation_time(int from, int to);
bool same_acl_and_creation_time(int a, int b);

// True when the file at `name` in `folder` takes no change at all: the
// immutable or append-only flag (chattr +i, +a); false where the host keeps
// no such flags.
bool takes_no_change(int folder, const char* name);

// True when the file carries a flag that no new file in its place may take
// or keep: one that stops the rename over it or the removal of a name
// (no unlink, append-only, immutable), or the system's own, which a program
// cannot set. Such a file is rewritten in place. False where the host keeps
// no such flags.
bool no_sibling_keeps_flags(int fd);

// What a new file must carry of the old one's inode flags: those a user may
// change with chattr (chflags on macOS), btrfs's no copy-on-write (C) and no compression (m)
// among them, less append-only and immutable, with which the file took no
// writing in the first place; and xfs's own (FS_IOC_FSGETXATTR): its flags
// that chattr has no letter for, the extent size hints and the project.
// All 0 where the file system or the host keeps none.
struct InodeFlags {
  unsigned long flags = 0;
  unsigned int xfs_flags = 0;
  unsigned int extent_size = 0;
  unsigned int cow_extent_size = 0;
  unsigned int project = 0;
  friend bool operator==(const InodeFlags&, const InodeFlags&) = default;
};
InodeFlags copyable_flags(int fd);
// The sibling's own flags word as the steps below last read it, where the
// host reads all flags in one word (Linux's FS_IOC_GETFLAGS): no write of
// data changes a flag, so the step after the data takes this word in
// place of another read, and only a flag set is read back.
struct FlagsSeen {
  std::optional<unsigned long> word;
};
// No copy-on-write, compression, the real-time flag and the extent size
// hint, which a file takes only while it is empty: given to the sibling
// before its data.
bool set_flags_before_data(int fd, const InodeFlags& flags, FlagsSeen& seen);
// The rest, after the data, then all of them checked; false when one did
// not take.
bool set_flags_after_data(int fd, const InodeFlags& flags, FlagsSeen& seen);

