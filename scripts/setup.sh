#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail

# The file systems a save is tested on: images made by mkfs and mounted
# through a loop device, by the kernel or by FUSE (exfat-fuse, fusefat); the
# shells the printed commands are run in; and the editors, shells and
# terminal that the --edit rows run as a user would.
packages=(g++ cmake make libgtest-dev strace bindfs groff-base mandoc acl libcap2-bin locales dash zsh nkf vim python3
          neovim nano emacs-nox tmux
          util-linux e2fsprogs btrfs-progs xfsprogs exfatprogs exfat-fuse dosfstools fusefat)
if [[ $# -gt 0 ]]; then packages+=("$@"); fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
