// Making a new file the twin of the target: its extended attributes.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/posix/extensions.h"

// Gives `to` exactly the extended attributes of `from` that `wanted` names
// (the list of `from`'s attributes, as read a moment before), the capability
// last, and what the host keeps apart of them (Darwin's ACL and creation
// date). `present` receives `to`'s names as listed before, and `changed`
// whether one was removed or set since (an ACL attribute moves the mode
// too), so that only a change need be read back.
bool copy_attributes(int from, const std::vector<std::string>& wanted, int to, std::vector<std::string>& present,
                     bool& changed);
// True when `to` (of status `to_status` and attribute names `to_names`) has
// the owner, the mode and the attribute names of `from` (of status
// `from_status` and names `from_names`), and what the host keeps apart.
bool is_twin(const struct stat& from_status, const std::vector<std::string>& from_names, int from,
             const struct stat& to_status, const std::vector<std::string>& to_names, int to);
// True when `to` has the value of `from` for each attribute of `names`.
bool same_attribute_values(int from, int to, const std::vector<std::string>& names);
