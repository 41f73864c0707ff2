#!/usr/bin/env bash
# Builds and installs without GoogleTest; runs the README's install, package
# and uninstall lines in order, in a copy of the source and into a scratch
# root; checks the Debian package with lintian, installs it, runs the
# installed tamiro on a sample target, checks the man pages, and removes the
# package again.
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

# The README's lines, block by block, as a user runs them from the source's
# root. dpkg takes no DESTDIR: the package's lines are checked through the
# package itself below, and the sample's line through the installed program.
readme_block() {
  awk -v block="$1" '/^## Installing/ { on = 1; next } /^## / { on = 0 }
    on && /^```sh/ { n++; code = (n == block); next } on && /^```/ { code = 0; next }
    code' "$here/README.md"
}
# Each block runs as one shell script, as a user pastes it, so that its first
# line's SUDO holds for the rest. sudo is a function here: as root it is
# missing, as on a Debian machine run as root; as a user it runs the command
# as the user, since everything goes into the scratch root.
run_readme_block() {
  local line script=""
  while IFS= read -r line; do
    [[ $line == *dpkg* || $line == man\ * || $line == *make-sample* ]] && continue
    # The manifest lists the paths without DESTDIR: the uninstall reads a
    # copy that has the root in front of them.
    line=${line//\/usr\/local/$root/usr/local}
    line=${line//build-release\/install_manifest.txt/$scratch/manifest}
    [[ $line == *"cmake --install"* ]] && line="DESTDIR=$root $line"
    script+="$line"$'\n'
  done < <(readme_block "$1")
  grep -q '^SUDO=' <<<"$script" || { echo "README block $1 does not set SUDO" >&2; exit 1; }
  grep -qE '(^|[|;&] *)sudo ' <<<"$script" && { echo "README block $1 runs sudo unconditionally" >&2; exit 1; }
  # The line itself gives sudo to a user and nothing to root.
  local sets_sudo
  sets_sudo=$(grep '^SUDO=' <<<"$script")
  sets_sudo=${sets_sudo%%#*}
  [[ $(bash -c "$sets_sudo"'; echo "[$SUDO]"') == "[$([[ $(id -u) -eq 0 ]] || echo sudo)]" ]] ||
    { echo "README block $1: SUDO is wrong for $(id -un)" >&2; exit 1; }
  if [[ $(id -u) -eq 0 ]]; then
    [[ $(setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c "$sets_sudo"'; echo "[$SUDO]"') == "[sudo]" ]] ||
      { echo "README block $1: SUDO is not sudo for a user" >&2; exit 1; }
  fi
  printf '+ %s\n' "$script"
  (cd "$build" && bash -euo pipefail -c '
    sudo() {
      if [[ $(id -u) -eq 0 ]]; then echo "bash: sudo: command not found" >&2; return 127; fi
      echo "+ sudo $*" >&2
      "$@"
    }
    '"$script") >/dev/null
}
root="$scratch/root"
mkdir -p "$root"
tar -C "$here" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$build" -xf -
run_readme_block 1
manifest=$(cat "$build/build-release/install_manifest.txt")
[[ -n $manifest ]] && ! grep -qv "^/usr/local/" <<<"$manifest" || { echo "the install wrote outside /usr/local" >&2; exit 1; }
sed "s|^|$root|" <<<"$manifest" > "$scratch/manifest"
run_readme_block 3
[[ $(cat "$build/build-release/install_manifest.txt") == "$manifest" ]] ||
  { echo "building the package changed the install's manifest" >&2; exit 1; }
run_readme_block 2
# Only the folders a Debian system has before any install may stay.
left=$(find "$root" -mindepth 1 | sed "s|^$root||" |
       grep -vxE '/usr|/usr/local|/usr/local/bin|/usr/local/share|/usr/local/share/man' || true)
[[ -z $left ]] || { printf 'the README'"'"'s uninstall left:\n%s\n' "$left" >&2; exit 1; }
echo "The README's install, package and uninstall lines leave the machine as it was"
deb=$(ls "$build"/build-package/tamiro_*.deb) || { echo "cpack made no .deb" >&2; exit 1; }
echo "Built $(basename "$deb")"
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/tamiro ./usr/share/man/man1/tamiro.1.gz ./usr/share/man/ja/man1/tamiro.1.gz \
            ./usr/share/doc/tamiro/copyright ./usr/share/doc/tamiro/changelog.gz ./usr/share/doc/tamiro/LICENSE \
            ./usr/share/doc/tamiro/README; do
  grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path" >&2; exit 1; }
done
# The package documents the program for its users, not the source tree.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tamiro/README | grep -q '^The list as text' &&
  ! dpkg-deb -c "$deb" | grep -q 'README.md' || { echo "the package's README is not the users' one" >&2; exit 1; }
# lintian refuses to run as root unless told; any error fails the check.
lintian_log="$scratch/lintian.log"
lintian --allow-root --fail-on error "$deb" | tee "$lintian_log" || { echo "lintian found errors" >&2; exit 1; }

"${as_root[@]}" dpkg -i "$deb" >/dev/null
# The installed program is run by its full name: a README install may have
# put /usr/local/bin/tamiro first in PATH.
[[ -x /usr/bin/tamiro ]] || { echo "dpkg -i left no /usr/bin/tamiro" >&2; exit 1; }
found=$(command -v tamiro || true)
[[ $found == /usr/bin/tamiro ]] || echo "note: tamiro in PATH is $found; checking /usr/bin/tamiro"
"$build/build-package/make-sample" "$scratch/kx.exe" >/dev/null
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
  # The README's way to the Japanese page: man -L ja under a UTF-8 locale,
  # which needs no ja_JP locale generated.
  japanese=$(LC_ALL=C.UTF-8 man -L ja tamiro 2>/dev/null)
  grep -q '設定ブロックを編集する' <<<"$japanese" || { echo "man -L ja tamiro shows no Japanese page" >&2; exit 1; }
else
  echo "note: this system excludes man pages from packages; checked the package's list instead"
fi

"${as_root[@]}" dpkg -r tamiro >/dev/null
if [[ -e /usr/bin/tamiro ]]; then
  echo "tamiro is still there after dpkg -r" >&2
  exit 1
fi
echo "Package installs, runs and removes cleanly"
