// Force-included (-include) first in every file of the portable POSIX host:
// every system header the host uses, then no_linux.h, so that a Linux-only
// name is an error in each file whichever headers it includes itself. The
// build fails when a host file includes a system header not listed here
// (cmake/check_portable_prelude.cmake), since such a header, read after the
// poisoning, could bring a Linux-only name in unchecked or fail to compile.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#ifdef __APPLE__
#include <sys/acl.h>
#if __has_include(<sys/attr.h>)
#include <sys/attr.h>
#endif
#if __has_include(<sys/xattr.h>)
#include <sys/xattr.h>
#endif
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/posix/no_linux.h"
