#!/usr/bin/env bash
# The whole-process figures: instructions (callgrind) for a scripted session
# (load a 60000-byte target, list its 20 definitions, insert one at 5, save),
# redirected and typed at a UTF-8 pseudo-terminal, against the floor program
# that does the same work and nothing more, and the two ratios. Then the peak
# memory and the search micro-benchmarks.
# Usage: bench/run.sh [--no-micro]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" valgrind libbenchmark-dev time python3
build="$here/build-bench"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAMIRO_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# List, insert at 5, save: redirected as one script, at the terminal as
# typed pieces (a line with Enter, or the single key of an answer).
printf 'l\ni5\nNEW\nNEW.TXT\nYe\nY' > "$work/session.txt"
printf '%s\n' 'l\n' 'i5\n' 'NEW\n' 'NEW.TXT\n' 'Y' 'e\n' 'Y' > "$work/keys.txt"
# Every program runs with this environment and no other: glibc's start-up
# reads each variable (about 570 instructions apiece), so the figures depend
# on it. C.UTF-8 is a locale every glibc has.
environment=(env -i LANG=C.UTF-8 TERM=xterm PATH=/usr/bin:/bin HOME="$work")

# Instructions of a run: all of them, and those outside libc's mem*
# functions, whose variant glibc picks by processor (and valgrind counts
# each byte of a rep movsb). Usage: instructions redirected|terminal PROGRAM [STDIN]
instructions() {
  "$build/bench/make-bench-target" "$work/kx.exe"
  local measured=(valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --log-file="$work/vg.log" "$2")
  if [[ $1 == terminal ]]; then
    (cd "$work" && python3 "$here/bench/at_terminal.py" "$work/keys.txt" /usr/bin/env "${environment[@]:1}" \
       "$(command -v valgrind)" "${measured[@]:1}" > "$work/screen.txt") || true
  else
    (cd "$work" && "${environment[@]}" "${measured[@]}" < "$3" > /dev/null 2>&1) || true
  fi
  local all mem
  all=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/vg.log")
  mem=$(callgrind_annotate --inclusive=no "$work/cg.out" 2>/dev/null |
        awk '/:__?mem[a-z_0-9]*|:mem(cpy|move|set|cmp|chr)/ { gsub(",", "", $1); sum += $1 } END { print sum + 0 }')
  echo "$all $((all - mem))"
}

read -r redirected redirected_bare < <(instructions redirected "$build/tamiro" "$work/session.txt")
read -r terminal terminal_bare < <(instructions terminal "$build/tamiro")
read -r floor floor_bare < <(instructions redirected "$build/bench/floor" /dev/null)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "machine:              $(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), glibc $(ldd --version | head -1 | awk '{ print $NF }')"
echo "session, redirected:  $redirected instructions ($redirected_bare without libc's mem* functions)"
echo "session, at terminal: $terminal instructions ($terminal_bare without them)"
echo "floor program:        $floor instructions ($floor_bare without them)"
echo "terminal/redirected:  $(ratio "$terminal" "$redirected") ($(ratio "$terminal_bare" "$redirected_bare") without them)"
echo "redirected/floor:     $(ratio "$redirected" "$floor") ($(ratio "$redirected_bare" "$floor_bare") without them)"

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
