// Which folder entries stand for the target where no entry has its name
// exactly: DOS names ignore case, and archives from DOS disks often hold
// them in upper case. The host lists the entries; the rule is here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A folder entry whose name matched, with what its name leads to.
struct FolderEntry {
  std::string name;
  bool regular = false;  // a regular file, links followed
  std::uint64_t volume = 0;
  std::uint64_t file_id = 0;
};

// True when the host should look at an entry of this name.
bool may_stand_for(std::string_view entry, std::string_view wanted);

// The names that stand for `wanted`, sorted: those that differ from it only
// in the case of ASCII letters and lead to a regular file, each file once
// however many names it has (the first name in order).
std::vector<std::string> case_candidates(std::vector<FolderEntry> entries, std::string_view wanted);
