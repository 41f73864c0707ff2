#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# whole test suite against that build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cd "$here"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$(nproc)"
# Each skipped row is named with its reason, after the run, even a failed
# one; a row that skipped for want of a package fails the run.
status=0
ctest --preset sanitize -j "$(nproc)" || status=$?
"$here/scripts/skipped-rows.sh" build-sanitize || status=1
[[ $status -eq 0 ]] || exit "$status"
