#include "editing/list_changes.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace {

struct DefinitionKey {
  std::string_view conference_name;
  std::string_view file_name;
  friend bool operator==(const DefinitionKey&, const DefinitionKey&) = default;
};

struct DefinitionKeyHash {
  std::size_t operator()(const DefinitionKey& key) const noexcept {
    std::hash<std::string_view> hash;
    return hash(key.conference_name) * 31 + hash(key.file_name);
  }
};

DefinitionKey key_of(const Definition& definition) { return {definition.conference_name, definition.file_name}; }

int slots_that_differ(const std::vector<Definition>& before, const std::vector<Definition>& after) {
  int differing = 0;
  for (std::size_t at = 0; at < before.size() && at < after.size(); ++at) {
    if (!(before[at] == after[at])) ++differing;
  }
  return differing;
}

}  // namespace

int entries_changed(const DefinitionList& before, const DefinitionList& after) {
  int changed = before.nickname != after.nickname ? 1 : 0;
  // How many of each definition the new list holds that the old one has not
  // yet been matched against.
  std::unordered_map<DefinitionKey, int, DefinitionKeyHash> unmatched;
  unmatched.reserve(after.definitions.size());
  for (const Definition& definition : after.definitions) ++unmatched[key_of(definition)];
  int removed = 0;
  for (const Definition& definition : before.definitions) {
    auto found = unmatched.find(key_of(definition));
    if (found == unmatched.end() || found->second == 0) {
      ++removed;
    } else {
      --found->second;
    }
  }
  int kept = static_cast<int>(before.definitions.size()) - removed;
  int added = static_cast<int>(after.definitions.size()) - kept;
  int differing = std::max(removed, added);
  if (differing == 0) differing = slots_that_differ(before.definitions, after.definitions);
  return changed + differing;
}
