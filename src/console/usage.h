// The two options a packaged tool answers: --help and --version. Every other
// argument is ignored, and the editor runs as without arguments.
#pragma once

#include "console/dialogue.h"

enum class Request { edit, help, version };

// What the command line asks for.
Request parse_arguments(int argc, const char* const* argv);

// The usage on the output stream, in Japanese or in English.
void print_usage(Dialogue& dialogue, bool japanese);
void print_version(Dialogue& dialogue);
