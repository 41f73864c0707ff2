#!/usr/bin/env bash
# Sets up, builds and runs every test, in build/ through the default preset.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cd "$here"
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
# Each skipped row is named with its reason, after the run, even a failed
# one; a row that skipped for want of a package fails the run.
status=0
ctest --preset default -j "$(nproc)" || status=$?
"$here/scripts/skipped-rows.sh" build || status=1
[[ $status -eq 0 ]] || exit "$status"
