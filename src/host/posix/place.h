// Where the target is on a POSIX host: its folder, held open from the load
// to the last save, and its name as the folder lists it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/posix/descriptor.h"
#include "target/file_system.h"

struct PosixPlace final : TargetPlace {
  PosixPlace(Descriptor folder_in, std::string name_in, bool link_in)
      : folder(std::move(folder_in)), name(std::move(name_in)), link(link_in) {}
  bool through_link() const override { return link; }
  Descriptor folder;  // open for reading where it may be, else O_PATH: needs no read right
  bool folder_readable = false;  // `folder` was opened for reading: it can be listed and flushed
  std::string name;
  bool link;  // the name was a symbolic link when it was found
  std::string folder_as_given;  // the folder as the user named it, ending in a slash; empty for the current one
  // The folder's entries as the search listed them, once for the case of the
  // name and the load's leftovers; empty when the folder could not be
  // listed. Taken by that first look for leftovers: a later one (after a
  // save that left a file) lists the folder again.
  mutable std::optional<std::vector<std::string>> listed_names;
};

inline const PosixPlace& posix_place(const TargetPlace& place) { return static_cast<const PosixPlace&>(place); }

// Finds the target as FileSystem::find_target says.
TargetSearch find_posix_target(std::string_view path);
