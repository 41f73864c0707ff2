// The whole program on a host: the options, then the editor.
#pragma once

#include "host/host.h"

// The exit status: that of the editor, 0 after --help or --version, or 2
// after a command line that asks for nothing tamiro does.
int run_program(Host& host, int argc, char** argv);
