// Conversions between UTF-8 and Shift_JIS by the host's own means, so that
// the dialogue's conversion rules can be checked alike on every host.
#pragma once

#include <memory>

#include "console/transcoder.h"

std::unique_ptr<Transcoder> open_utf8_to_shift_jis();
std::unique_ptr<Transcoder> open_shift_jis_to_utf8();
