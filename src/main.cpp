// tamiro: edits the configuration block inside kx.exe in the current folder.
// It answers --help and --version and ignores any other argument; the
// dialogue runs on the standard streams.
#include "editor/program.h"

int main(int argc, char** argv) { return run_program(*open_host(), argc, argv); }
