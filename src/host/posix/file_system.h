// The files of a POSIX host.
#pragma once

#include <memory>

#include "host/posix/replacement.h"
#include "target/file_system.h"

std::unique_ptr<FileSystem> open_posix_file_system(SiblingNaming naming, PosixTemporaryFiles& temporaries);
