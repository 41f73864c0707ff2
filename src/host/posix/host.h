// The POSIX host, with the way its saves name their siblings and its bridge
// to terminals of another character set chosen: test builds take the path of
// filesystems that have no unnamed files, or a bridge that cannot open.
#pragma once

#include "host/host.h"
#include "host/posix/iconv_transcoder.h"
#include "host/posix/replacement.h"

using BridgeOpener = std::unique_ptr<Transcoder> (*)(const char* charset, BridgeDirection direction);

std::unique_ptr<Host> open_posix_host(SiblingNaming naming, BridgeOpener open_bridge);
