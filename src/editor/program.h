// The whole program on a host: the options, then the editor.
#pragma once

#include "host/host.h"

// The exit status: that of the editor, or 0 after --help or --version.
int run_program(Host& host, int argc, const char* const* argv);
