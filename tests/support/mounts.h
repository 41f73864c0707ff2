// Filesystems mounted over a test's work folder, for the disks and
// filesystems a save must survive. Mounting needs root; where it cannot be
// done, mounted() is false and the test skips.
#pragma once

#include <filesystem>
#include <string>

class Mount {
 public:
  // A tmpfs with the given mount options (size=, nr_inodes=).
  static Mount tmpfs(const std::filesystem::path& at, const std::string& options);
  // `source` bind-mounted over the file or folder `at`, as containers mount
  // single files.
  static Mount bind(const std::filesystem::path& source, const std::filesystem::path& at);
  // A FUSE view of `source` (bindfs), which has no unnamed temporary files,
  // with bindfs's own options (--chmod-deny, --chmod-ignore).
  static Mount bindfs(const std::filesystem::path& source, const std::filesystem::path& at,
                      const std::string& options = "");

  // An overlay at `at` of the read-only `lower` and the writable `upper`,
  // as containers and live systems have; `scratch` is its work folder.
  static Mount overlay(const std::filesystem::path& lower, const std::filesystem::path& upper,
                       const std::filesystem::path& scratch, const std::filesystem::path& at);

  // A file system of `type` (btrfs, xfs, exfat, vfat) made in a sparse
  // image of `megabytes` at `image` and mounted at `at`: through a loop
  // device, by the kernel's driver, or by exfat-fuse where the kernel has
  // none; vfat through fusefat. Not mounted where the mkfs, the driver or a
  // loop device is missing, or where statfs shows that the mount did not
  // take.
  static Mount image(const std::string& type, const std::filesystem::path& image, int megabytes,
                     const std::filesystem::path& at);

  // Why image(type, ...) or bindfs() may not mount here: "needs package
  // NAME" for the first tool that is missing, else what else it needs.
  static std::string why_not(const std::string& type);

  Mount(Mount&& other) noexcept : at_(std::move(other.at_)) { other.at_.clear(); }
  Mount& operator=(Mount&&) = delete;
  ~Mount();

  bool mounted() const { return !at_.empty(); }

 private:
  explicit Mount(std::filesystem::path at) : at_(std::move(at)) {}
  std::filesystem::path at_;  // empty when nothing is mounted
};
