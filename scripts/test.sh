#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -DTAMIRO_DEVELOPER_MODE=ON
cmake --build "$here/build" -j "$(nproc)"
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)"
