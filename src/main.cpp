// tamiro: edits the configuration block inside kx.exe, in the current folder
// or at the path given. The options, the dialogue on the standard streams and
// the list modes are all in editor/program.
#include "editor/program.h"

int main(int argc, char** argv) { return run_program(*open_host(), argc, argv); }
