// Included after the system headers in a build without the Linux
// extensions: any Linux-only name in the file that follows is an error.
// g++ defines _GNU_SOURCE itself and libstdc++ needs it, so a compiler flag
// cannot take these names away; this header does.
#pragma once

#ifndef TAMIRO_LINUX_EXTENSIONS
#pragma GCC poison O_PATH O_TMPFILE syncfs statx renameat2 RENAME_NOREPLACE
#pragma GCC poison flistxattr fgetxattr fsetxattr fremovexattr listxattr getxattr setxattr removexattr
#pragma GCC poison FS_IOC_GETFLAGS FS_IOC_SETFLAGS mkstemps usleep
#endif
