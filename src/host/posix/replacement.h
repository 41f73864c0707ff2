// Replacing the target file on a POSIX host so that a failure at any point
// leaves either the old contents or the new ones.
#pragma once

#include "target/file_system.h"

ReplacementStart begin_posix_replacement(const char* name, const FileStamp& expected);
