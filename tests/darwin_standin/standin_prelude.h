// Force-included first into every file of the POSIX host in the stand-in
// build: the Darwin calls under their own names, given by the stand-in
// library, and Darwin's ENOTSUP, the one errno that differs. Every other
// errno keeps Linux's number.
#pragma once

#include <errno.h>

#include "standin_calls.h"

#define TAMIRO_DARWIN_STANDIN 1

#undef ENOTSUP
#define ENOTSUP 1045
static_assert(ENOTSUP == standin_enotsup && ENOTSUP != EOPNOTSUPP);

#define renameatx_np tamiro_standin_renameatx_np
#define fcntl tamiro_standin_fcntl
#define unlinkat tamiro_standin_unlinkat
#define poll tamiro_standin_poll
#define fchflags tamiro_standin_fchflags
#define flistxattr tamiro_standin_flistxattr
#define fgetxattr tamiro_standin_fgetxattr
#define fsetxattr tamiro_standin_fsetxattr
#define fremovexattr tamiro_standin_fremovexattr
#define acl_get_fd_np tamiro_standin_acl_get_fd_np
#define acl_set_fd_np tamiro_standin_acl_set_fd_np
#define acl_init tamiro_standin_acl_init
#define acl_to_text tamiro_standin_acl_to_text
#define acl_free tamiro_standin_acl_free
#define fgetattrlist tamiro_standin_fgetattrlist
#define fsetattrlist tamiro_standin_fsetattrlist
