// tamiro as it runs on a filesystem without unnamed temporary files: every
// save makes its sibling under a name of its own from the start.
#include "editor/program.h"
#include "host/posix/host.h"

int main(int argc, char** argv) { return run_program(*open_posix_host(SiblingNaming::named_only, IconvBridge::open), argc, argv); }
