/*
 * Makes each kind of mount by system call or shell command and folds every failure into a Mount
 * with an empty path, so mounted() is the one answer a caller gets. The destructor unmounts for
 * the object that still carries the path.
 */
#include "support/mounts.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

Mount Mount::tmpfs(const fs::path& at, const std::string& options) {
  // With options "size=1m" the kernel is given "mode=0755,size=1m".
  if (::mount("tamiro-test", at.c_str(), "tmpfs", 0, ("mode=0755," + options).c_str()) != 0) {
    return Mount(fs::path());
  }
  return Mount(at);
}

Mount Mount::bind(const fs::path& source, const fs::path& at) {
  if (::mount(source.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) return Mount(fs::path());
  return Mount(at);
}

Mount Mount::bindfs(const fs::path& source, const fs::path& at, const std::string& options) {
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return Mount(fs::path());
  std::string command = "bindfs " + options + " '" + source.string() + "' '" + at.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return Mount(fs::path());
  return Mount(at);
}

Mount Mount::overlay(const fs::path& lower, const fs::path& upper, const fs::path& scratch, const fs::path& at) {
  std::string options = "lowerdir=" + lower.string() + ",upperdir=" + upper.string() + ",workdir=" + scratch.string();
  if (::mount("tamiro-test", at.c_str(), "overlay", 0, options.c_str()) != 0) return Mount(fs::path());
  return Mount(at);
}

Mount Mount::image(const std::string& type, const fs::path& image, int megabytes, const fs::path& at) {
  // Joined by && so that a missing mkfs stops the chain before an image is created; truncate sets
  // the size without writing the blocks.
  std::string command = "command -v mkfs." + type + " >/dev/null && truncate -s " + std::to_string(megabytes) + "M '" +
                        image.string() + "' && mkfs." + type + " '" + image.string() + "' >/dev/null 2>&1 && mount -o loop '" +
                        image.string() + "' '" + at.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return Mount(fs::path());
  return Mount(at);
}

Mount::~Mount() {
  // Empty after a failed mount or a move, so a mount is undone once.
  if (at_.empty()) return;
  // MNT_DETACH takes the mount out of the tree even while files in it are open.
  if (::umount2(at_.c_str(), MNT_DETACH) != 0) {
    std::string command = "fusermount -u '" + at_.string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
  }
}
