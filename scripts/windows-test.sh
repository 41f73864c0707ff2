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
if "$wineserver" -p </dev/null >/dev/null 2>&1; then
  trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
fi
"$wine" wineboot -i </dev/null >/dev/null 2>&1

cmake --build --preset windows -j "$(nproc)"
ctest --preset windows -j "$(nproc)"

cmake --preset wine-programs >/dev/null
cmake --build --preset wine-programs -j "$(nproc)"
ctest --preset wine-programs -j "$(nproc)"

(cd build-windows && cpack -G ZIP >/dev/null)
zip=build-windows/$(cat build-windows/package-file-name).zip
listing=$(unzip -l "$zip")
for name in tamiro.exe README.md LICENSE; do
  grep -q "/$name\$" <<<"$listing" || { echo "the zip lacks $name" >&2; exit 1; }
done
echo "Built $(basename "$zip")"
