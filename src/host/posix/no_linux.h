// Included after the system headers in a build without the Linux
// extensions: any Linux-only name in the file that follows is an error.
// g++ defines _GNU_SOURCE itself and libstdc++ needs it, so a compiler flag
// cannot take these names away; this header does. (The macros go first, so
// that no use of them is left to the compiler's own definition.)
#pragma once

#ifndef TAMIRO_LINUX_EXTENSIONS
#undef O_PATH
#undef O_TMPFILE
#undef RENAME_NOREPLACE
#undef RENAME_EXCHANGE
#undef FS_IOC_GETFLAGS
#undef FS_IOC_SETFLAGS
#undef FS_IOC_FSGETXATTR
#undef FS_IOC_FSSETXATTR
#pragma GCC poison O_PATH O_TMPFILE RENAME_NOREPLACE RENAME_EXCHANGE FS_IOC_GETFLAGS FS_IOC_SETFLAGS FS_IOC_FSGETXATTR FS_IOC_FSSETXATTR
#pragma GCC poison syncfs statx renameat2 mkstemps usleep
#pragma GCC poison flistxattr fgetxattr fsetxattr fremovexattr listxattr getxattr setxattr removexattr
#endif
