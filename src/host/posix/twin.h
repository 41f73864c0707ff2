// A file's extended attributes, read and given to its twin.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

inline constexpr char capability_attribute[] = "security.capability";

// The names of a file's extended attributes, sorted; false when they cannot
// be listed (true and none on a filesystem that keeps none).
bool attribute_names(int fd, std::vector<std::string>& names);
// One attribute's value, or empty when the file has none by that name.
std::optional<std::string> attribute_value(int fd, const std::string& name);
// Gives `to` exactly the extended attributes of `from`, the capability last.
bool copy_attributes(int from, int to);
// True when `to` has the owner, the mode and the attribute names of `from`.
bool is_twin(const struct stat& from, int from_fd, int to);

// The inode flags (chattr) a user may change and a new file must carry:
// none where the file system keeps none. Append-only and immutable are left
// out: with them the file took no writing in the first place.
unsigned long copyable_flags(int fd);
// No copy-on-write and compression, which btrfs takes only on an empty
// file: given to the sibling before its data.
bool set_flags_before_data(int fd, unsigned long flags);
// The rest, after the data; false when one did not take.
bool set_flags_after_data(int fd, unsigned long flags);
