// Replacing the target file on a Windows host so that a failure at any point
// leaves either the old contents or the new ones.
#pragma once

#include <string>

#include "target/file_system.h"

ReplacementStart begin_windows_replacement(const std::wstring& name, const FileStamp& expected);
