// The files of a POSIX host.
#pragma once

#include "target/file_system.h"

FileSystem& posix_file_system();
