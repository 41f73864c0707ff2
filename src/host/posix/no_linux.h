// Included after the system headers in a build without the Linux
// extensions (portable_prelude.h does so first in every host file): any
// Linux-only name in the file that follows is an error. g++ defines
// _GNU_SOURCE itself and libstdc++ needs it, so a compiler flag cannot take
// these names away; this header does. (The macros go first, so that no use
// of them is left to the compiler's own definition.) The functions are every
// Linux-only call that a libc exports; scripts/portable-test.sh reads them
// from here to check that the program links none of them.
#pragma once

#ifndef TAMIRO_LINUX_EXTENSIONS
// musl spells POSIX's O_SEARCH as O_PATH, which goes below: its value is
// kept first, so that O_SEARCH still means what POSIX says.
#ifdef O_SEARCH
inline constexpr int search_only_open_flag = O_SEARCH;
#undef O_SEARCH
#define O_SEARCH search_only_open_flag
#endif
#undef O_PATH
#undef O_TMPFILE
#undef RENAME_NOREPLACE
#undef RENAME_EXCHANGE
#undef FS_IOC_GETFLAGS
#undef FS_IOC_SETFLAGS
#undef FS_IOC_FSGETXATTR
#undef FS_IOC_FSSETXATTR
#undef F_OFD_SETLK
#undef F_OFD_SETLKW
#undef F_OFD_GETLK
#pragma GCC poison O_PATH O_TMPFILE RENAME_NOREPLACE RENAME_EXCHANGE FS_IOC_GETFLAGS FS_IOC_SETFLAGS FS_IOC_FSGETXATTR FS_IOC_FSSETXATTR
#pragma GCC poison F_OFD_SETLK F_OFD_SETLKW F_OFD_GETLK
#pragma GCC poison syncfs sync_file_range statx renameat2 copy_file_range sendfile splice tee vmsplice
#pragma GCC poison pipe2 dup3 accept4 memfd_create getrandom fallocate preadv2 pwritev2 close_range execveat
#pragma GCC poison mkostemp mkostemps mkstemps usleep gettid getdents64 name_to_handle_at open_by_handle_at
// Darwin has the f* attribute calls too, with arguments of its own: its
// branch (TAMIRO_DARWIN_CALLS) may name them.
#if !TAMIRO_DARWIN_CALLS
#pragma GCC poison flistxattr fgetxattr fsetxattr fremovexattr
#endif
#pragma GCC poison listxattr getxattr setxattr removexattr
#pragma GCC poison llistxattr lgetxattr lsetxattr lremovexattr
#pragma GCC poison inotify_init inotify_init1 inotify_add_watch inotify_rm_watch fanotify_init fanotify_mark
#pragma GCC poison epoll_create epoll_create1 epoll_ctl epoll_wait epoll_pwait eventfd signalfd
#pragma GCC poison timerfd_create timerfd_settime timerfd_gettime ppoll secure_getenv euidaccess
#endif
