#include "host/posix/twin.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/posix/file_fault.h"
#include "host/posix/no_linux.h"

// Gives `to` exactly the extended attributes of `from` (ACLs, capabilities,
// user and security attributes; on Darwin the resource fork, Finder's and
// the quarantine's among them): those `to` has of its own, such as an
// access ACL inherited from the folder's default, go first; the capability,
// which any later change would clear, comes last; then what the host keeps
// apart, Darwin's ACL and creation date. False when one cannot be removed,
// read or set.
bool copy_attributes(int from, int to) {
  std::vector<std::string> wanted;
  std::vector<std::string> present;
  if (!attribute_names(from, wanted) || !attribute_names(to, present)) return false;
  for (const std::string& name : present) {
    if (!std::binary_search(wanted.begin(), wanted.end(), name) && remove_attribute(to, name) != 0 &&
        !posix_errors.attribute_not_there(errno)) {
      return false;
    }
  }
  std::string capability = capability_attribute();
  std::stable_partition(wanted.begin(), wanted.end(), [&](const std::string& name) { return name != capability; });
  for (const std::string& name : wanted) {
    std::optional<std::string> value = attribute_value(from, name);
    if (!value || set_attribute(to, name, *value) != 0) return false;
  }
  return copy_acl_and_creation_time(from, to);
}

// True when `to` has the owner, the mode, the attribute names, and what the
// host keeps apart of `from`: fchmod may drop S_ISGID without an error.
bool is_twin(const struct stat& from, int from_fd, int to) {
  struct stat now;
  std::vector<std::string> wanted;
  std::vector<std::string> present;
  if (::fstat(to, &now) != 0 || !attribute_names(from_fd, wanted) || !attribute_names(to, present)) return false;
  return now.st_uid == from.st_uid && now.st_gid == from.st_gid && (now.st_mode & 07777) == (from.st_mode & 07777) &&
         wanted == present && same_acl_and_creation_time(from_fd, to);
}

bool same_attribute_values(int from, int to) {
  std::vector<std::string> wanted;
  std::vector<std::string> present;
  if (!attribute_names(from, wanted) || !attribute_names(to, present) || wanted != present) return false;
  return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& name) {
    std::optional<std::string> value = attribute_value(from, name);
    return value && value == attribute_value(to, name);
  });
}
