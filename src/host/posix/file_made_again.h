// A removed target made again on a POSIX host.
#pragma once

#include <string>

#include "host/posix/files_beside.h"
#include "host/posix/temporary_files.h"
#include "target/file_system.h"

// A new file for `name` in `folder`, made the given way; a hidden name it
// takes on the way is registered in `temporaries`.
NewFileStart make_posix_new_file(int folder, const std::string& name, NewFileWay way, SiblingNaming naming,
                                 PosixTemporaryFiles& temporaries);
