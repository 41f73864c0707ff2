// The Darwin calls that the POSIX host's Darwin branch makes, declared for a
// Linux build from what Apple's manual pages say of them (renamex_np(2),
// fcntl(2), chflags(2), getxattr(2), acl(3), getattrlist(2)), under names of
// the stand-in's own. standin_prelude.h gives them Darwin's names in the host's
// files; the stand-in library gives them over Linux's calls. The numbers of
// the flags and options are the stand-in's: only it reads them.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>
#include <time.h>

// Darwin's ENOTSUP, a number of its own beside EOPNOTSUPP. Here it is one
// that Linux never gives, so that only the stand-in's calls give it.
inline constexpr int standin_enotsup = 1045;

// What the folder's file system takes, as the stand-in plays it, named by
// this variable: apfs (the default), hfs+, exfat or smb.
inline constexpr const char* standin_file_system_variable = "TAMIRO_STANDIN_FILE_SYSTEM";

// Where the stand-in keeps what Darwin keeps beside a file's data, in the
// file's own Linux attributes, so that a test reads them after the program
// has gone: the flags and the creation date as decimal text, the access list
// as its entries' text, and each Darwin attribute under its name.
inline constexpr const char* standin_flags_attribute = "user.standin.flags";
inline constexpr const char* standin_creation_attribute = "user.standin.crtime";
inline constexpr const char* standin_acl_attribute = "user.standin.acl";
inline constexpr const char* standin_attribute_prefix = "user.standin.xattr.";
// The resource fork past its first 32 KiB, in pieces of 32 KiB, numbered
// from 1: a Linux attribute holds 64 KiB at most.
inline constexpr const char* standin_fork_piece_prefix = "user.standin.fork.";

// renameatx_np(2)
#define RENAME_SWAP 0x00000002
#define RENAME_EXCL 0x00000004
extern "C" int tamiro_standin_renameatx_np(int from_folder, const char* from, int to_folder, const char* to,
                                           unsigned int flags);

// fcntl(2): F_FULLFSYNC asks the drive to write its cache out; any other
// command goes to Linux's fcntl.
#define F_FULLFSYNC 51
extern "C" int tamiro_standin_fcntl(int fd, int command, ...);

// unlink(2): a folder's unlink is refused with EPERM, where Linux says
// EISDIR. Declared as Linux's header declares the call it stands for.
extern "C" int tamiro_standin_unlinkat(int folder, const char* name, int flags) noexcept;

// poll(2): Darwin's "does not support devices": a terminal's descriptor
// comes back with POLLNVAL. Any other descriptor goes to Linux's poll.
struct pollfd;
extern "C" int tamiro_standin_poll(struct pollfd* fds, unsigned long count, int milliseconds);

// chflags(2). UF_NOUNLINK is FreeBSD's, which Darwin leaves unused; the
// stand-in takes it so that the rule both share is tried.
#define UF_SETTABLE 0x0000ffffu
#define UF_NODUMP 0x00000001u
#define UF_IMMUTABLE 0x00000002u
#define UF_APPEND 0x00000004u
#define UF_OPAQUE 0x00000008u
#define UF_NOUNLINK 0x00000010u
#define UF_COMPRESSED 0x00000020u
#define UF_HIDDEN 0x00008000u
#define SF_SETTABLE 0xffff0000u
#define SF_ARCHIVED 0x00010000u
#define SF_IMMUTABLE 0x00020000u
#define SF_APPEND 0x00040000u
#define SF_RESTRICTED 0x00080000u
#define SF_NOUNLINK 0x00100000u
extern "C" int tamiro_standin_fchflags(int fd, unsigned int flags);
// What Darwin's struct stat gives as st_flags, which Linux's has not: the
// flags of the file `fd`, and of the file at `name` in `folder`, not followed.
// 0, or -1 with errno.
int file_flags(int fd, unsigned int& flags);
int file_flags_at(int folder, const char* name, unsigned int& flags);

// getxattr(2), listxattr(2), setxattr(2), removexattr(2)
// Linux's header names two of these too, for its own numbers.
#undef XATTR_CREATE
#undef XATTR_REPLACE
#define XATTR_NOFOLLOW 0x0001
#define XATTR_CREATE 0x0002
#define XATTR_REPLACE 0x0004
#define XATTR_RESOURCEFORK_NAME "com.apple.ResourceFork"
#define XATTR_FINDERINFO_NAME "com.apple.FinderInfo"
extern "C" ssize_t tamiro_standin_flistxattr(int fd, char* names, size_t size, int options);
extern "C" ssize_t tamiro_standin_fgetxattr(int fd, const char* name, void* value, size_t size, uint32_t position,
                                            int options);
extern "C" int tamiro_standin_fsetxattr(int fd, const char* name, const void* value, size_t size,
                                        uint32_t position, int options);
extern "C" int tamiro_standin_fremovexattr(int fd, const char* name, int options);

// acl(3): only the extended type, which is Darwin's only one.
struct tamiro_standin_acl;
typedef struct tamiro_standin_acl* acl_t;
typedef int acl_type_t;
#define ACL_TYPE_EXTENDED 0x00000100
extern "C" acl_t tamiro_standin_acl_get_fd_np(int fd, acl_type_t type);
extern "C" int tamiro_standin_acl_set_fd_np(int fd, acl_t acl, acl_type_t type);
extern "C" acl_t tamiro_standin_acl_init(int count);
extern "C" char* tamiro_standin_acl_to_text(acl_t acl, ssize_t* length);
extern "C" int tamiro_standin_acl_free(void* object);

// getattrlist(2), setattrlist(2): only the common creation time. A read
// gives a 32-bit length and then the time; a write takes the time alone.
typedef uint32_t attrgroup_t;
struct attrlist {
  unsigned short bitmapcount;
  uint16_t reserved;
  attrgroup_t commonattr;
  attrgroup_t volattr;
  attrgroup_t dirattr;
  attrgroup_t fileattr;
  attrgroup_t forkattr;
};
#define ATTR_BIT_MAP_COUNT 5
#define ATTR_CMN_CRTIME 0x00000200u
extern "C" int tamiro_standin_fgetattrlist(int fd, void* list, void* buffer, size_t size, unsigned int options);
extern "C" int tamiro_standin_fsetattrlist(int fd, void* list, void* buffer, size_t size, unsigned int options);
