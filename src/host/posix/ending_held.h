// Holding the signals that would end the program, for the length of a save.
#pragma once

#include <memory>

#include "target/file_system.h"

std::unique_ptr<EndingHeld> hold_posix_ending_signals();
