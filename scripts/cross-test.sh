#!/usr/bin/env bash
# Other hosts' builds, checked from this Linux host with the pinned cross
# toolchain (scripts/cross-toolchain.sh): macOS on Intel and on Apple silicon
# compiled and linked with warnings as errors (no Mac runs here, so nothing
# of them runs), and musl, statically: with the Linux extensions the whole
# suite runs against it, without them it is built and linked. None of these
# builds is shipped.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# GoogleTest's sources, which the musl build compiles with its own toolchain.
"$here/scripts/setup.sh" googletest file
cd "$here"
root=$("$here/scripts/cross-toolchain.sh")
export TAMIRO_CROSS_CACHE=$(dirname "$root")
jobs=$(nproc)

# Fails unless `file` says of $1 what $2 matches.
expect_kind() {
  local kind
  kind=$(file -b "$1")
  [[ $kind =~ $2 ]] || { printf '%s is "%s", not %s\n' "$1" "$kind" "$2" >&2; exit 1; }
}

for preset in macos-x86_64 macos-arm64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
expect_kind build-macos-x86_64/tamiro '^Mach-O 64-bit x86_64 executable'
expect_kind build-macos-arm64/tamiro '^Mach-O 64-bit arm64 executable'

for preset in musl musl-portable; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  expect_kind "build-$preset/tamiro" 'statically linked'
done
ctest --preset musl -j "$jobs"
"$here/scripts/skipped-rows.sh" build-musl

# The same target dumps to the same bytes from the musl builds as from
# glibc's, as UTF-8 and as Shift_JIS.
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target tamiro make-sample
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build/make-sample "$scratch/kx.exe" >/dev/null
for locale in C.UTF-8 ja_JP.SJIS; do
  for build in build build-musl build-musl-portable; do
    (cd "$scratch" && LC_ALL=$locale "$here/$build/tamiro" --dump kx.exe) >"$scratch/$build.dump"
  done
  for build in build-musl build-musl-portable; do
    cmp "$scratch/build.dump" "$scratch/$build.dump" ||
      { echo "$build dumps other bytes than glibc's build under $locale" >&2; exit 1; }
  done
done
echo "macOS (x86_64, arm64) compiled and linked; musl built, tested, and dumping as glibc's build does."
