// New files in the target's folder, unnamed or hidden, for a sibling and for
// a removed target made again, and the names they take.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "host/posix/descriptor.h"
#include "target/replacement.h"

// Where a new file starts: unnamed (O_TMPFILE) where the filesystem has such
// files, or always under a name of its own, as hosts without them do.
enum class SiblingNaming { unnamed_where_possible, named_only };

// A hidden name beside `base`, unique to this process; where the folder's
// names cannot be that long, a short one.
template <typename Try>
std::string name_beside(const std::string& base, Try try_name) {
  bool too_long = false;
  auto attempt = [&](const std::string& name) {
    NameTry result = try_name(name);
    too_long = result == NameTry::too_long;
    return result;
  };
  unsigned long process = static_cast<unsigned long>(::getpid());
  std::string name = try_sibling_names<char>(base, process, attempt);
  if (name.empty() && too_long) name = try_sibling_names<char>(std::string_view("kx"), process, attempt);
  return name;
}

// An unnamed file in `folder` of the permission bits `mode` (less the
// umask): no other program can open it before it has a name, so it may
// have the bits it is to keep from the start. Invalid where it cannot be
// made, with errno set (EOPNOTSUPP where this host or file system has none).
Descriptor create_unnamed(int folder, SiblingNaming naming, mode_t mode = 0600);
// A hidden file beside `base` in `folder`, made exclusively under a name of
// its own, which `name` receives; invalid with errno when none can be made.
Descriptor create_hidden(int folder, const std::string& base, std::string& name);
