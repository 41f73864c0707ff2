// Opening the target for a save on a Windows host.
#pragma once

#include <string>

#include "target/file_system.h"

SaveTargetStart open_windows_save_target(const std::wstring& name, const FileStamp& expected);
