#!/usr/bin/env bash
# The whole-process figure: instructions (callgrind) for a scripted session
# against a minimal C program that only reads, searches, prints the listing
# and writes the same 60000-byte file, and their ratio. Then the search micro-benchmarks.
# Usage: bench/run.sh [--no-micro]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" valgrind libbenchmark-dev time
build="$here/build-bench"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAMIRO_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# List every definition, insert one at the end, save.
printf 'l\ni99\nNEW\nNEW.TXT\nYe\nY' > "$work/session.txt"

# Instructions of a program on a stdin file: all of them, and those outside
# libc's mem* functions, whose variant glibc picks by processor (and
# valgrind counts each byte of a rep movsb).
instructions() {  # program, stdin file -> "all without_mem"
  "$build/bench/make-bench-target" "$work/kx.exe"
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --log-file="$work/vg.log" \
     "$1" < "$2" > /dev/null 2>&1) || true
  local all mem
  all=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/vg.log")
  mem=$(callgrind_annotate --inclusive=no "$work/cg.out" 2>/dev/null |
        awk '/:__?mem[a-z_0-9]*|:mem(cpy|move|set|cmp|chr)/ { gsub(",", "", $1); sum += $1 } END { print sum + 0 }')
  echo "$all $((all - mem))"
}

read -r session session_bare < <(instructions "$build/tamiro" "$work/session.txt")
read -r floor floor_bare < <(instructions "$build/bench/minimal_floor" /dev/null)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "machine:         $(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), glibc $(ldd --version | head -1 | awk '{ print $NF }')"
echo "tamiro session:  $session instructions ($session_bare without libc's mem* functions)"
echo "minimal program: $floor instructions ($floor_bare without them)"
echo "ratio:           $(ratio "$session" "$floor") ($(ratio "$session_bare" "$floor_bare") without them)"

# Memory: the peak of --load - fed 400 MB of comment lines, which the reader
# refuses past 1 MiB, beside that of a load of the plain dump.
peak_kb() {  # input file -> peak resident kilobytes of tamiro --load -
  "$build/bench/make-bench-target" "$work/kx.exe"
  (cd "$work" && /usr/bin/time -f %M -o "$work/peak" "$build/tamiro" --load - < "$1" > /dev/null 2>&1) || true
  tail -n 1 "$work/peak"
}
(cd "$work" && "$build/tamiro" --dump > "$work/dump.txt")
head -c 400000000 /dev/zero | tr '\0' '#' > "$work/huge.txt"
echo "peak memory:     $(peak_kb "$work/dump.txt") kB loading the dump, $(peak_kb "$work/huge.txt") kB refusing 400 MB"
rm -f "$work/huge.txt"

if [[ ${1:-} != --no-micro ]]; then
  "$build/bench/locate_bench"
fi
