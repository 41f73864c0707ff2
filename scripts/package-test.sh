#!/usr/bin/env bash
# Builds and installs without GoogleTest, builds the Debian package, checks
# it with lintian, installs it, runs the installed tamiro on a sample target,
# checks the man pages, and removes the package again.
# Needs root (dpkg), directly or through sudo.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" dpkg-dev file man-db lintian
as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)
installed() { dpkg-query -W -f='${Status}' tamiro 2>/dev/null | grep -q "install ok installed"; }
if installed; then
  # On a CI machine that is a leftover of an earlier, interrupted run.
  if [[ ${CI:-} == true ]]; then
    "${as_root[@]}" dpkg -r tamiro >/dev/null
  else
    echo "tamiro is installed already; not touching it" >&2
    exit 1
  fi
fi

build=$(mktemp -d)
scratch=$(mktemp -d)
cleanup() {
  rm -rf "$build" "$scratch"
  if installed; then "${as_root[@]}" dpkg -r tamiro >/dev/null; fi
}
trap cleanup EXIT
# A user's machine may have no GoogleTest: configure, build and install work without it.
plain=$(mktemp -d)
cmake -S "$here" -B "$plain/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli >/dev/null
cmake --build "$plain/build" -j "$(nproc)" >/dev/null
DESTDIR="$plain/root" cmake --install "$plain/build" >/dev/null
for path in usr/local/bin/tamiro usr/local/share/man/man1/tamiro.1.gz usr/local/share/doc/tamiro/LICENSE; do
  [[ -e $plain/root/$path ]] || { echo "the plain install lacks $path" >&2; exit 1; }
done
rm -rf "$plain"
echo "Builds and installs without GoogleTest"

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tamiro_*.deb) || { echo "cpack made no .deb" >&2; exit 1; }
echo "Built $(basename "$deb")"
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/tamiro ./usr/share/man/man1/tamiro.1.gz ./usr/share/man/ja/man1/tamiro.1.gz \
            ./usr/share/doc/tamiro/copyright ./usr/share/doc/tamiro/changelog.gz ./usr/share/doc/tamiro/LICENSE; do
  grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path" >&2; exit 1; }
done
# lintian refuses to run as root unless told; any error fails the check.
lintian_log="$scratch/lintian.log"
lintian --allow-root --fail-on error "$deb" | tee "$lintian_log" || { echo "lintian found errors" >&2; exit 1; }

"${as_root[@]}" dpkg -i "$deb" >/dev/null
# The installed program is run by its full name: a README install may have
# put /usr/local/bin/tamiro first in PATH.
[[ -x /usr/bin/tamiro ]] || { echo "dpkg -i left no /usr/bin/tamiro" >&2; exit 1; }
found=$(command -v tamiro || true)
[[ $found == /usr/bin/tamiro ]] || echo "note: tamiro in PATH is $found; checking /usr/bin/tamiro"
"$build/make-sample" "$scratch/kx.exe" >/dev/null
before=$(sha256sum < "$scratch/kx.exe")
status=0
(cd "$scratch" && printf '\nl\nq\nY' | /usr/bin/tamiro >/dev/null 2>&1) || status=$?
[[ $status -eq 0 ]] || { echo "installed tamiro exited with $status" >&2; exit 1; }
[[ $(sha256sum < "$scratch/kx.exe") == "$before" ]] || { echo "a session that only listed changed kx.exe" >&2; exit 1; }
# Images that exclude documentation (path-exclude in dpkg.cfg.d) drop man pages.
if [[ -f /usr/share/man/man1/tamiro.1.gz ]]; then
  man -w tamiro >/dev/null || { echo "man finds no page for tamiro" >&2; exit 1; }
  page=$(man /usr/share/man/man1/tamiro.1.gz 2>/dev/null)
  grep -q 'edit the configuration block inside kx.exe' <<<"$page" || { echo "the installed man page is not tamiro's" >&2; exit 1; }
else
  echo "note: this system excludes man pages from packages; checked the package's list instead"
fi

"${as_root[@]}" dpkg -r tamiro >/dev/null
if [[ -e /usr/bin/tamiro ]]; then
  echo "tamiro is still there after dpkg -r" >&2
  exit 1
fi
echo "Package installs, runs and removes cleanly"
