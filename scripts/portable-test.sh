#!/usr/bin/env bash
# The POSIX host as a BSD or macOS build takes it: no Linux facility, its
# names poisoned in the host's sources. Builds the posix-portable preset, runs
# the whole suite against it (a test of a Linux facility skips, saying why),
# and checks that the program links none of the Linux-only calls.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cd "$here"
cmake --preset posix-portable >/dev/null
cmake --build --preset posix-portable -j "$(nproc)"
# Each skipped row is named with its reason, after the run, even a failed
# one; a row that skipped for want of a package fails the run.
status=0
ctest --preset posix-portable -j "$(nproc)" || status=$?
"$here/scripts/skipped-rows.sh" build-portable || status=1
[[ $status -eq 0 ]] || exit "$status"
# The Linux-only calls a libc exports are those that no_linux.h poisons (its
# upper-case names are macros).
calls=$(sed -n 's/^#pragma GCC poison //p' src/host/posix/no_linux.h | tr ' ' '\n' | grep -v '^[A-Z_]*$' | paste -sd '|')
[[ $calls == *syncfs*pipe2* ]] || { echo "no Linux-only calls read from no_linux.h" >&2; exit 1; }
linux_only="^($calls)(@|\$)"
linked=$(nm -u build-portable/tamiro | awk '{ print $2 }' | grep -E "$linux_only" || true)
if [[ -n $linked ]]; then
  printf 'the portable build links Linux-only calls:\n%s\n' "$linked" >&2
  exit 1
fi
echo "The portable build links no Linux-only call."
