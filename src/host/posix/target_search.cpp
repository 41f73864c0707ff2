// Finding the target on a POSIX host: the exact name, else the entries that
// stand for it by case (target/case_candidates), listed here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"
#include "host/posix/io.h"
#include "target/case_candidates.h"
#include "host/posix/place.h"
#include "host/posix/stamp.h"
#include "host/posix/no_linux.h"

namespace {

// The target's folder, held open, and whether it was opened for reading.
struct HeldFolder {
  Descriptor fd;
  bool readable = false;
};

// The folder's entries that may stand for `wanted`, with what each leads
// to; empty when the folder cannot be listed.
std::vector<FolderEntry> entries_like(int folder, const std::vector<std::string>& names, const std::string& wanted) {
  std::vector<FolderEntry> entries;
  for (const std::string& name : names) {
    if (!may_stand_for(name, wanted)) continue;
    struct stat status;
    if (::fstatat(folder, name.c_str(), &status, 0) != 0) continue;
    entries.push_back({name, S_ISREG(status.st_mode), static_cast<std::uint64_t>(status.st_dev),
                       static_cast<std::uint64_t>(status.st_ino)});
  }
  return entries;
}

// True when the listed entry is the file found: the same identity, or, as
// the only entry that answers by case, the same size and write time, since a
// FUSE file system (exfat-fuse) may number each spelling of a name apart.
bool is_found_file(const struct stat& listed, const struct stat& found, bool only_one) {
  if (listed.st_dev == found.st_dev && listed.st_ino == found.st_ino) return true;
  return only_one && listed.st_size == found.st_size && modified_time(listed).tv_sec == modified_time(found).tv_sec &&
         modified_time(listed).tv_nsec == modified_time(found).tv_nsec;
}

// The name as the folder lists it: on a file system that ignores case, the
// exact name finds a file listed as KX.EXE, which keeps that name. The
// listed entry must be the file found; where the folder cannot be listed,
// or lists the name as asked, the name stays.
std::string listed_name(int folder, const std::vector<std::string>& names, const std::string& wanted,
                        const struct stat& found) {
  if (std::find(names.begin(), names.end(), wanted) != names.end()) return wanted;
  std::size_t answering = std::count_if(names.begin(), names.end(),
                                        [&](const std::string& name) { return same_but_for_ascii_case(name, wanted); });
  for (const std::string& name : names) {
    struct stat status;
    if (same_but_for_ascii_case(name, wanted) && ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        is_found_file(status, found, answering == 1)) {
      return name;
    }
  }
  return wanted;
}

// What the listing says of the entry named exactly `wanted`: unknown where
// none has that name, or the file system does not tell its kind.
ListedKind kind_listed(const std::vector<std::string>& names, const std::vector<ListedKind>& kinds,
                       const std::string& wanted) {
  auto listed = std::find(names.begin(), names.end(), wanted);
  if (listed == names.end() || kinds.size() != names.size()) return ListedKind::unknown;
  return kinds[static_cast<std::size_t>(listed - names.begin())];
}

// `wanted` in the folder: the exact name when anything has it, else the one
// entry that answers to it by case. The user named the folder `given`
// (ending in a slash, or empty for the current folder).
TargetSearch find_in(HeldFolder held, const std::string& wanted, const std::string& given) {
  Descriptor& folder = held.fd;
  if (!folder.valid()) return {nullptr, {}, last_fault()};
  struct stat status;
  std::string name;
  std::vector<ListedKind> kinds;
  std::vector<std::string> names = held.readable ? entry_names_through(folder.get(), kinds) : entry_names(folder.get());
  ListedKind wanted_kind = kind_listed(names, kinds, wanted);
  bool link = wanted_kind == ListedKind::link;
  if (wanted_kind != ListedKind::unknown) {
    name = wanted;  // listed as asked, with its kind: no lookup needed
  } else if (::fstatat(folder.get(), wanted.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    name = listed_name(folder.get(), names, wanted, status);
    link = S_ISLNK(status.st_mode);
  } else {
    std::vector<std::string> candidates = case_candidates(entries_like(folder.get(), names, wanted), wanted);
    if (candidates.size() != 1) return {nullptr, std::move(candidates)};
    if (::fstatat(folder.get(), candidates.front().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {};
    name = std::move(candidates.front());
    link = S_ISLNK(status.st_mode);
  }
  auto place = std::make_unique<PosixPlace>(std::move(folder), std::move(name), link);
  place->folder_readable = held.readable;
  place->folder_as_given = given;
  place->listed_names = std::move(names);
  return {std::move(place), {}};
}

// Opened for reading where its rights allow, so that the one descriptor
// serves the listing, the lookups and the flush after a save; else for
// lookups only.
HeldFolder open_folder(const std::string& path) {
  Descriptor readable(::openat(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.valid()) return {std::move(readable), true};
  return {open_folder_for_lookup(AT_FDCWD, path.c_str()), false};
}

}  // namespace

TargetSearch find_posix_target(std::string_view path_view) {
  if (path_view.empty()) return find_in(open_folder("."), target_file_name, "");
  std::string path(path_view);
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      std::string folder_as_given = path.ends_with('/') ? path : path + "/";
      TargetSearch found = find_in(open_folder(path), target_file_name, folder_as_given);
      found.looked_for = folder_as_given + target_file_name;
      return found;
    }
    if (!S_ISREG(status.st_mode)) return {nullptr, {}, FileFault::not_a_file};
  } else if (!posix_errors.not_found(errno)) {
    return {nullptr, {}, last_fault()};
  }
  // A file named by its path, or a last component that is not there as
  // written: its folder, and the name looked up there.
  std::size_t slash = path.find_last_not_of('/') == std::string::npos ? std::string::npos : path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return {};
  return find_in(open_folder(folder), base, slash == std::string::npos ? "" : path.substr(0, slash + 1));
}
