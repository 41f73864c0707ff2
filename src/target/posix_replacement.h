// Replacing the target file on a POSIX host so that a failure at any point
// leaves either the old contents or the new ones.
#pragma once

#include <memory>

#include "target/file_system.h"

// Null when the file cannot be opened for writing.
std::unique_ptr<FileReplacement> begin_posix_replacement(const char* name);
