// Opening the target for a save on a POSIX host.
#pragma once

#include "target/file_system.h"

// Where a sibling starts: unnamed (O_TMPFILE) where the filesystem has such
// files, or always under a name of its own, as hosts without them do.
enum class SiblingNaming { unnamed_where_possible, named_only };

#include <string>

// Opens `name` in `folder` for a save, its links followed from there.
SaveTargetStart open_posix_save_target(int folder, const std::string& name, const FileStamp& expected,
                                       SiblingNaming naming);
