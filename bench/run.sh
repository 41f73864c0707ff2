#!/usr/bin/env bash
# The whole-process figures, in instructions (callgrind, which repeats from
# run to run) and system calls (strace):
# - the sample session (load a 60000-byte target with 20 definitions, list
#   them, insert one at 5, save) redirected against the fair floor, the same
#   job by the least code, and the same session typed at a UTF-8 terminal;
# - the listing of 1, 40 and 1266 definitions, at the terminal and redirected;
# - --dump and --load of 1266 definitions;
# - the session's system calls against the floor's.
# Then the peak memory and the search micro-benchmarks.
# Usage: bench/run.sh [--no-micro]
# TAMIRO=PATH measures another build of tamiro (an older one, say) against
# the same floor and targets.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" valgrind libbenchmark-dev time python3 strace
build="$here/build-bench"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAMIRO_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Redirected, a script; at the terminal, typed pieces (a line with Enter, or
# the single key of an answer).
printf 'l\ni5\nBENCH\nB.TXT\nY\ne\nY' > "$work/session.txt"
printf '%s\n' 'l\n' 'i5\n' 'BENCH\n' 'B.TXT\n' 'Y' 'e\n' 'Y' > "$work/session-keys.txt"
printf 'l\nq\nY' > "$work/listing.txt"
printf '%s\n' 'l\n' 'q\n' 'Y' > "$work/listing-keys.txt"
# Every program runs with this environment and no other: glibc's start-up
# reads each variable (about 570 instructions apiece), so the figures depend
# on it. C.UTF-8 is a locale every glibc has.
environment=(env -i LANG=C.UTF-8 TERM=xterm PATH=/usr/bin:/bin HOME="$work")

# A fresh target in the work folder: the sample's (20 definitions), or so many.
fresh_target() { "$build/bench/make-bench-target" "$work/kx.exe" "$@"; }

# Instructions of a run on a fresh target: all of them, and those outside
# libc's mem* functions, whose variant glibc picks by processor (valgrind
# counts each byte of a rep movsb).
# Usage: instructions DEFINITIONS redirected INPUT PROGRAM [ARGUMENTS...]
#        instructions DEFINITIONS terminal KEYS PROGRAM [ARGUMENTS...]
instructions() {
  local definitions=$1 way=$2 input=$3
  shift 3
  fresh_target "$definitions"
  local measured=(valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --log-file="$work/vg.log" "$@")
  if [[ $way == terminal ]]; then
    (cd "$work" && python3 "$here/bench/at_terminal.py" "$input" /usr/bin/env "${environment[@]:1}" \
       "$(command -v valgrind)" "${measured[@]:1}" > "$work/screen.txt") || true
  else
    (cd "$work" && "${environment[@]}" "${measured[@]}" < "$input" > /dev/null 2>&1) || true
  fi
  local all mem
  all=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/vg.log")
  mem=$(callgrind_annotate --inclusive=no "$work/cg.out" 2>/dev/null |
        awk '/:__?mem[a-z_0-9]*|:mem(cpy|move|set|cmp|chr)/ { gsub(",", "", $1); sum += $1 } END { print sum + 0 }')
  echo "$all $((all - mem))"
}

# System calls of a redirected run of the session on a fresh target, the
# loader's among them, as strace -f lists them; the busiest go to $work/calls.
system_calls() {
  fresh_target 20
  (cd "$work" && "${environment[@]}" strace -f -o "$work/st.log" "$@" < "$work/session.txt" > /dev/null 2>&1) || true
  grep -v -e '+++' -e 'resumed>' "$work/st.log" | sed 's/^[0-9]* *//; s/(.*//' | sort | uniq -c | sort -rn |
    head -8 | awk '{ printf "%s%s %s", sep, $2, $1; sep = ", " } END { print "" }' > "$work/calls"
  grep -cv -e '+++' -e 'resumed>' "$work/st.log"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

tamiro=${TAMIRO:-$build/tamiro}
read -r session session_bare < <(instructions 20 redirected "$work/session.txt" "$tamiro")
read -r floor floor_bare < <(instructions 20 redirected "$work/session.txt" "$build/bench/floor_safe")
read -r session_terminal session_terminal_bare < <(instructions 20 terminal "$work/session-keys.txt" "$tamiro")
echo "machine:                  $(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), glibc $(ldd --version | head -1 | awk '{ print $NF }')"
echo "session, redirected:      $session instructions ($session_bare without libc's mem* functions)"
echo "fair floor:               $floor instructions ($floor_bare without them)"
echo "session against floor:    $(ratio "$session" "$floor") ($(ratio "$session_bare" "$floor_bare") without them)"
echo "session, at a terminal:   $session_terminal instructions, $(ratio "$session_terminal" "$session") times redirected"

for definitions in 1 40 1266; do
  read -r listed _ < <(instructions "$definitions" redirected "$work/listing.txt" "$tamiro")
  read -r listed_terminal _ < <(instructions "$definitions" terminal "$work/listing-keys.txt" "$tamiro")
  printf 'listing %4d, redirected: %s instructions; at a terminal %s, %s times\n' \
    "$definitions" "$listed" "$listed_terminal" "$(ratio "$listed_terminal" "$listed")"
done

# The load reads the dump with its definitions in the other order, so that
# every slot changes and the list is saved.
fresh_target 1266
(cd "$work" && "$tamiro" --dump > "$work/dump.txt")
{ grep -m1 -B100 '^nickname' "$work/dump.txt"; grep '^definition' "$work/dump.txt" | tac; } > "$work/reversed.txt"
read -r dumped _ < <(instructions 1266 redirected /dev/null "$tamiro" --dump)
read -r loaded _ < <(instructions 1266 redirected /dev/null "$tamiro" --load "$work/reversed.txt")
echo "--dump of 1266:           $dumped instructions"
echo "--load of 1266:           $loaded instructions, $(ratio "$loaded" "$dumped") times the dump"

calls=$(system_calls "$tamiro")
echo "session's system calls:   $calls (most: $(cat "$work/calls"))"
calls=$(system_calls "$build/bench/floor_safe")
echo "fair floor's:             $calls"

# Memory: the peak of --load - fed 400 MB of comment lines, which the reader
# refuses past 1 MiB, beside that of a load of the plain dump.
peak_kb() {  # input file -> peak resident kilobytes of tamiro --load -
  fresh_target 20
  (cd "$work" && /usr/bin/time -f %M -o "$work/peak" "$tamiro" --load - < "$1" > /dev/null 2>&1) || true
  tail -n 1 "$work/peak"
}
fresh_target 20
(cd "$work" && "$tamiro" --dump > "$work/dump.txt")
head -c 400000000 /dev/zero | tr '\0' '#' > "$work/huge.txt"
echo "peak memory:              $(peak_kb "$work/dump.txt") kB loading the dump, $(peak_kb "$work/huge.txt") kB refusing 400 MB"
rm -f "$work/huge.txt"

if [[ ${1:-} != --no-micro ]]; then
  "$build/bench/locate_bench"
fi
