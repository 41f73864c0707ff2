#!/usr/bin/env bash
# Sets up, builds, writes a sample kx.exe into a scratch folder and starts the
# editor there. The folder is kept, so a saved file can be looked at.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cmake -S "$here" --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tamiro make-sample >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamiro-try-XXXXXX")
cd "$scratch"
"$here/build/make-sample" kx.exe >/dev/null
echo "Sample target: $scratch/kx.exe"
exec "$here/build/tamiro"
