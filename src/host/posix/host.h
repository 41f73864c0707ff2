// The POSIX host, with the way its saves name their siblings chosen: a test
// build takes the path of filesystems that have no unnamed files.
#pragma once

#include "host/host.h"
#include "host/posix/replacement.h"

std::unique_ptr<Host> open_posix_host(SiblingNaming naming);
