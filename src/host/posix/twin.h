// Making a new file the twin of the target: its extended attributes.
#pragma once

#include <sys/stat.h>

#include "host/posix/extensions.h"

// Gives `to` exactly the extended attributes of `from`, the capability last,
// and what the host keeps apart of them (Darwin's ACL and creation date).
bool copy_attributes(int from, int to);
// True when `to` has the owner, the mode, the attribute names and what the
// host keeps apart of `from`.
bool is_twin(const struct stat& from, int from_fd, int to);
// True when `to` has every extended attribute of `from` with the same value,
// and no other.
bool same_attribute_values(int from, int to);
