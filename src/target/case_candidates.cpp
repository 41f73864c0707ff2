#include "target/case_candidates.h"

#include <algorithm>
#include <utility>

#include "target/file_system.h"

bool may_stand_for(std::string_view entry, std::string_view wanted) { return same_but_for_ascii_case(entry, wanted); }

std::vector<std::string> case_candidates(std::vector<FolderEntry> entries, std::string_view wanted) {
  std::erase_if(entries, [&](const FolderEntry& entry) { return !entry.regular || !may_stand_for(entry.name, wanted); });
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  std::vector<std::string> names;
  std::vector<const FolderEntry*> seen;
  for (const FolderEntry& entry : entries) {
    bool same_file = std::any_of(seen.begin(), seen.end(), [&](const FolderEntry* other) {
      return other->volume == entry.volume && other->file_id == entry.file_id;
    });
    if (same_file) continue;
    seen.push_back(&entry);
    names.push_back(entry.name);
  }
  return names;
}
