#include "support/mounts.h"

#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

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

namespace {

bool run_quietly(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The kernel has a driver of its own for `type`.
bool kernel_knows(const std::string& type) {
  return run_quietly("grep -qw " + type + " /proc/filesystems");
}

// The magic number statfs gives for a file system of `type` as it is mounted.
std::uint64_t magic_of(const std::string& type, bool through_fuse) {
  constexpr std::uint64_t fuse = 0x65735546;
  if (through_fuse) return fuse;
  if (type == "btrfs") return 0x9123683E;
  if (type == "xfs") return 0x58465342;
  if (type == "ext4") return 0xEF53;
  if (type == "exfat") return 0x2011BAB0;
  return 0;
}

// True when `at` is now of the file system mounted there, not the folder
// underneath, which a row would otherwise run on unseen.
bool mount_took(const fs::path& at, std::uint64_t magic) {
  struct statfs status;
  return ::statfs(at.c_str(), &status) == 0 && static_cast<std::uint64_t>(status.f_type) == magic;
}

}  // namespace

Mount Mount::image(const std::string& type, const fs::path& image, int megabytes, const fs::path& at) {
  std::string maker = type == "vfat" ? "mkfs.fat" : "mkfs." + type;
  if (!run_quietly("command -v " + maker + " >/dev/null && truncate -s " + std::to_string(megabytes) + "M " +
                   quoted(image) + " && " + maker + " " + quoted(image) + " >/dev/null 2>&1")) {
    return Mount(fs::path());
  }
  // vfat through fusefat, which takes the image itself, and exfat through
  // exfat-fuse where the kernel has no driver, which needs a block device:
  // a loop device, let go (autoclear) once the mount closes it.
  bool through_fuse = type == "vfat" || (type == "exfat" && !kernel_knows("exfat"));
  std::string mount;
  if (type == "vfat") {
    mount = "fusefat -o rw+ " + quoted(image) + " " + quoted(at);
  } else if (through_fuse) {
    mount = "device=$(losetup --find --show " + quoted(image) + ") && { mount.exfat-fuse \"$device\" " + quoted(at) +
            "; status=$?; losetup -d \"$device\"; exit $status; }";
  } else {
    mount = "mount -o loop " + quoted(image) + " " + quoted(at);
  }
  if (!run_quietly("{ " + mount + "; } >/dev/null 2>&1")) return Mount(fs::path());
  Mount mounted(at);
  if (!mount_took(at, magic_of(type, through_fuse))) return Mount(fs::path());
  return mounted;
}

std::string Mount::why_not(const std::string& type) {
  struct Tool {
    const char* command;
    const char* package;
  };
  std::vector<Tool> tools;
  if (type == "bindfs") tools = {{"bindfs", "bindfs"}};
  if (type == "btrfs") tools = {{"mkfs.btrfs", "btrfs-progs"}};
  if (type == "xfs") tools = {{"mkfs.xfs", "xfsprogs"}};
  if (type == "ext4") tools = {{"mkfs.ext4", "e2fsprogs"}};
  if (type == "vfat") tools = {{"mkfs.fat", "dosfstools"}, {"fusefat", "fusefat"}};
  if (type == "exfat") {
    tools = {{"mkfs.exfat", "exfatprogs"}};
    if (!kernel_knows("exfat")) tools.push_back({"mount.exfat-fuse", "exfat-fuse"});
  }
  for (const Tool& tool : tools) {
    if (!run_quietly(std::string("command -v ") + tool.command + " >/dev/null 2>&1")) {
      return std::string("needs package ") + tool.package;
    }
  }
  bool fuse = type == "bindfs" || type == "vfat" || (type == "exfat" && !kernel_knows("exfat"));
  return fuse ? "needs /dev/fuse and root to mount " + type : "needs a loop device and root to mount " + type;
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
