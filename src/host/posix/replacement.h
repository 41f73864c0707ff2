// Opening the target for a save on a POSIX host.
#pragma once

#include <string>

#include "host/posix/files_beside.h"
#include "host/posix/temporary_files.h"
#include "target/file_system.h"

// Opens `name` in `folder` for a save: its links followed from there when it
// was a link at load (`through_link`), else refused as not_a_file if it is one.
// The sibling's name is registered in `temporaries` while it has one.
SaveTargetStart open_posix_save_target(int folder, const std::string& name, bool through_link,
                                       SiblingNaming naming, PosixTemporaryFiles& temporaries);
