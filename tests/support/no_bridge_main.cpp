// tamiro on a system whose iconv converts nothing: the bridge to a terminal
// of another character set never opens.
#include "editor/program.h"
#include "host/posix/host.h"

namespace {
std::unique_ptr<Transcoder> no_bridge(const char*, BridgeDirection) { return nullptr; }
}  // namespace

int main(int argc, char** argv) {
  return run_program(*open_posix_host(SiblingNaming::unnamed_where_possible, no_bridge), argc, argv);
}
