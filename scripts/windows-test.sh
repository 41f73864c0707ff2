#!/usr/bin/env bash
# Cross-compiles the Windows build with mingw-w64, runs its unit tests under
# Wine, runs the program tests' Windows table against that tamiro.exe (in a
# build folder of its own, so build/ stays as a fresh clone has it), and
# packs the Windows zip.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" g++-mingw-w64-x86-64-posix wine wine64 tmux unzip
cd "$here"

# One prefix, booted on its own, with a server kept for the length of the
# run: later starts take a twentieth of a second, and no Wine process keeps a
# test's pipes open after the test. Only a server started here is ended here.
export WINEDEBUG=-all
unset DISPLAY
cmake --preset windows >/dev/null
wine=$(sed -n 's/^TAMIRO_WINE:FILEPATH=//p' build-windows/CMakeCache.txt)
[[ -x $wine ]] || { echo "no Wine loader found (wine64)" >&2; exit 1; }
wineserver=$(dirname "$(readlink -f "$wine")")/wineserver
[[ -x $wineserver ]] || wineserver=wineserver
started_server=false
"$wineserver" -p </dev/null >/dev/null 2>&1 && started_server=true
readme=$(mktemp)
cleanup() {
  rm -f "$readme"
  if $started_server; then "$wineserver" -k >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT
"$wine" wineboot -i </dev/null >/dev/null 2>&1

cmake --build --preset windows -j "$(nproc)"
# A test program that Wine itself fails to start (seen once in many runs, in
# a hundredth of a second) gets one more start; a test that fails, fails twice.
ctest --preset windows -j "$(nproc)" --repeat until-pass:2
"$here/scripts/skipped-rows.sh" build-windows

cmake --preset wine-programs >/dev/null
cmake --build --preset wine-programs -j "$(nproc)"
ctest --preset wine-programs -j "$(nproc)" --repeat until-pass:2
"$here/scripts/skipped-rows.sh" build-wine-programs

(cd build-windows && cpack -G ZIP >/dev/null)
name=$(cat build-windows/package-file-name)
zip=build-windows/$name.zip
# One folder, and in it the program, the README and the licence, nothing else.
files=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$name/LICENSE.txt" "$name/README.txt" "$name/tamiro.exe")
[[ $files == "$expected" ]] || { printf 'the zip holds\n%s\nnot\n%s\n' "$files" "$expected" >&2; exit 1; }
# Text for Notepad: CR LF throughout, and the README in UTF-8 with a BOM.
unzip -p "$zip" "$name/README.txt" >"$readme"
[[ $(head -c 3 "$readme" | od -An -tx1 | tr -d ' ') == efbbbf ]] || { echo "README.txt has no BOM" >&2; exit 1; }
if grep -q $'[^\r]$' <(tail -c +4 "$readme") || ! iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null; then
  echo "README.txt is not UTF-8 with CR LF line ends" >&2
  exit 1
fi
echo "Built $(basename "$zip")"
