#include "host/posix/twin.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/posix/file_fault.h"
#include "host/posix/no_linux.h"

// Those `to` has of its own, such as an access ACL inherited from the
// folder's default, go first; the capability, which any later change would
// clear, comes last; then what the host keeps apart, Darwin's ACL and
// creation date. False when one cannot be removed, read or set.
bool copy_attributes(int from, const std::vector<std::string>& wanted_names, int to,
                     std::vector<std::string>& present, bool& changed) {
  changed = false;
  if (!attribute_names(to, present)) return false;
  for (const std::string& name : present) {
    if (std::binary_search(wanted_names.begin(), wanted_names.end(), name)) continue;
    changed = true;
    if (remove_attribute(to, name) != 0 && !posix_errors.attribute_not_there(errno)) return false;
  }
  std::vector<std::string> wanted = wanted_names;
  std::string capability = capability_attribute();
  std::stable_partition(wanted.begin(), wanted.end(), [&](const std::string& name) { return name != capability; });
  for (const std::string& name : wanted) {
    changed = true;
    std::optional<std::string> value = attribute_value(from, name);
    if (!value || set_attribute(to, name, *value) != 0) return false;
  }
  return copy_acl_and_creation_time(from, to);
}

// fchmod may drop S_ISGID without an error.
bool is_twin(const struct stat& from_status, const std::vector<std::string>& from_names, int from,
             const struct stat& to_status, const std::vector<std::string>& to_names, int to) {
  return to_status.st_uid == from_status.st_uid && to_status.st_gid == from_status.st_gid &&
         (to_status.st_mode & 07777) == (from_status.st_mode & 07777) && from_names == to_names &&
         same_acl_and_creation_time(from, to);
}

bool same_attribute_values(int from, int to, const std::vector<std::string>& names) {
  return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    std::optional<std::string> value = attribute_value(from, name);
    return value && value == attribute_value(to, name);
  });
}
