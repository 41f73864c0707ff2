#!/usr/bin/env bash
# Builds the fuzz preset (clang), seeds both fuzzers from the target builder,
# runs each for the given number of seconds (default 60), then replays every
# kept crash input. A new crash input lands in tests/fuzz/regressions/, to be
# committed with its fix.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
"$here/scripts/setup.sh" clang libclang-rt-dev
cd "$here"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
fuzz_dir=build-fuzz/tests/fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/image" "$corpus/script"
"$fuzz_dir/make-fuzz-seeds" "$corpus/image" "$corpus/script"
"$fuzz_dir/fuzz_image" -max_total_time="$seconds" -max_len=60001 -print_final_stats=1 \
  -dict=tests/fuzz/image.dict -artifact_prefix=tests/fuzz/regressions/image/ "$corpus/image"
"$fuzz_dir/fuzz_script" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
  -artifact_prefix=tests/fuzz/regressions/script/ "$corpus/script"
ctest --preset fuzz --no-tests=error
