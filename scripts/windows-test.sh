#!/usr/bin/env bash
# Cross-compiles the Windows build with mingw-w64, runs its unit tests under
# Wine, runs the program tests' Windows table against tamiro.exe from the
# Linux build, and packs the Windows zip.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" g++-mingw-w64-x86-64-posix wine wine64 tmux unzip
cd "$here"

# One prefix, booted on its own, with its server kept for the length of the
# run: later starts take a twentieth of a second, and no Wine process keeps a
# test's pipes open after the test.
export WINEDEBUG=-all
unset DISPLAY
wineserver -p </dev/null >/dev/null 2>&1 || true  # says no when one runs already
/usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
ctest --preset windows -j "$(nproc)"

cmake -S . -B build -DTAMIRO_DEVELOPER_MODE=ON -DTAMIRO_WINDOWS_EXE="$here/build-windows/tamiro.exe" >/dev/null
cmake --build build -j "$(nproc)"
ctest --test-dir build -R 'OnWindows|SameAsLinux' --output-on-failure -j "$(nproc)"

(cd build-windows && cpack -G ZIP >/dev/null)
zip=build-windows/tamiro-1.0.1-win64.zip
listing=$(unzip -l "$zip")
for name in tamiro.exe README.md LICENSE; do
  grep -q "/$name\$" <<<"$listing" || { echo "the zip lacks $name" >&2; exit 1; }
done
echo "Built $(basename "$zip")"
