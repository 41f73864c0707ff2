#!/usr/bin/env bash
# The whole-process figure: instructions (callgrind) for a scripted session
# against a minimal C program that only reads, searches and writes the same
# 60000-byte file, and their ratio. Then the search micro-benchmarks.
# Usage: bench/run.sh [--no-micro]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" valgrind libbenchmark-dev
build="$here/build-bench"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAMIRO_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# List every definition, insert one at the end, save.
printf 'l\ni99\nNEW\nNEW.TXT\nYe\nY' > "$work/session.txt"

instructions() {  # program, stdin file -> instructions executed
  "$build/bench/make-bench-target" "$work/kx.exe"
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$work/vg.log" \
     "$1" < "$2" > /dev/null 2>&1) || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/vg.log"
}

session=$(instructions "$build/tamiro" "$work/session.txt")
floor=$(instructions "$build/bench/minimal_floor" /dev/null)
ratio=$(awk -v a="$session" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')
echo "tamiro session:  $session instructions"
echo "minimal program: $floor instructions"
echo "ratio:           $ratio"

if [[ ${1:-} != --no-micro ]]; then
  "$build/bench/locate_bench"
fi
