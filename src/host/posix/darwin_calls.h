// Darwin's own calls for its branch of the POSIX host (TAMIRO_DARWIN_CALLS):
// from Apple's headers on a Mac; in the stand-in build a header of the
// stand-in's, force-included first, has declared the same names.
#pragma once

#ifdef __APPLE__
#include <stdio.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<sys/attr.h>)
#include <sys/attr.h>
#endif
#if __has_include(<sys/xattr.h>)
#include <sys/xattr.h>
#endif

// The cross build's macOS headers lack these two; what the host needs of
// them is declared as getxattr(2) and getattrlist(2) give it.
#ifndef XATTR_NOFOLLOW
#define XATTR_NOFOLLOW 0x0001
#define XATTR_RESOURCEFORK_NAME "com.apple.ResourceFork"
extern "C" {
ssize_t flistxattr(int fd, char* names, size_t size, int options);
ssize_t fgetxattr(int fd, const char* name, void* value, size_t size, u_int32_t position, int options);
int fsetxattr(int fd, const char* name, const void* value, size_t size, u_int32_t position, int options);
int fremovexattr(int fd, const char* name, int options);
}
#endif
#ifndef ATTR_BIT_MAP_COUNT
#define ATTR_BIT_MAP_COUNT 5
#define ATTR_CMN_CRTIME 0x00000200
typedef u_int32_t attrgroup_t;
struct attrlist {
  u_short bitmapcount;
  u_int16_t reserved;
  attrgroup_t commonattr;
  attrgroup_t volattr;
  attrgroup_t dirattr;
  attrgroup_t fileattr;
  attrgroup_t forkattr;
};
#endif

// A file's flags (st_flags), of `fd` or of `name` in `folder`, not
// followed: 0, or -1 with errno.
inline int file_flags(int fd, unsigned int& flags) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return -1;
  flags = status.st_flags;
  return 0;
}

inline int file_flags_at(int folder, const char* name, unsigned int& flags) {
  struct stat status;
  if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  flags = status.st_flags;
  return 0;
}
#endif
