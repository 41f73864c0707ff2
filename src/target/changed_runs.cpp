#include "target/changed_runs.h"

std::vector<ByteRun> changed_runs(std::span<const std::uint8_t> wanted, std::span<const std::uint8_t> present) {
  if (wanted.empty()) return {};
  if (present.size() != wanted.size()) return {{0, wanted.size()}};
  std::vector<ByteRun> runs;
  for (std::size_t at = 0; at < wanted.size();) {
    while (at < wanted.size() && wanted[at] == present[at]) ++at;
    if (at == wanted.size()) break;
    std::size_t end = at + 1;
    while (end < wanted.size() && wanted[end] != present[end]) ++end;
    runs.push_back({at, end - at});
    at = end;
  }
  return runs;
}
