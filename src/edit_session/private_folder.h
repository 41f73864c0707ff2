// The private folder of --edit, holding the dumped text, in the first
// temporary folder that is safe all the way up and takes both.
#pragma once

#include <memory>
#include <string_view>

#include "console/own_voice.h"
#include "host/host.h"

// Each folder passed over is named, with the reason; null, said so, where
// none takes it.
std::unique_ptr<EditSession> open_private_folder(Host& host, OwnVoice& voice, std::string_view text);
