#!/usr/bin/env bash
# The POSIX host's Darwin branch, run on Linux: builds the darwin-standin
# preset, whose host takes Darwin's calls from a stand-in library of them
# over Linux's (tests/darwin_standin), runs the whole suite against it (a
# test of a Linux facility skips, saying why), and checks that the program
# got its Darwin calls from the stand-in.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cd "$here"
cmake --preset darwin-standin >/dev/null
cmake --build --preset darwin-standin -j "$(nproc)"
# Each skipped row is named with its reason, after the run, even a failed
# one; a row that skipped for want of a package fails the run.
status=0
ctest --preset darwin-standin -j "$(nproc)" || status=$?
"$here/scripts/skipped-rows.sh" build-darwin-standin || status=1
[[ $status -eq 0 ]] || exit "$status"
# The symbols are read once: grep -q on a pipe ends nm early, which
# pipefail would take for a failure.
symbols=$(nm build-darwin-standin/tamiro)
for call in renameatx_np fgetxattr acl_get_fd_np fgetattrlist fchflags; do
  grep -q " T tamiro_standin_$call\$" <<<"$symbols" ||
    { echo "the stand-in build does not take $call from the stand-in" >&2; exit 1; }
done
echo "The Darwin branch ran the suite against the stand-in of Darwin's calls."
