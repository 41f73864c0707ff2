#include "edit_rules/folder_walk.h"

#include <deque>

namespace {

// Links followed on one walk before it counts as a loop, as Linux counts.
constexpr int most_links = 40;

FolderSafety safety_of(const PathEntry& entry, const std::string& path) {
  FolderSafety safety;
  safety.owned_by_user_or_administrator = entry.owned_by_user_or_administrator;
  // A link's own mode means nothing: only its owner can change where it leads.
  bool link = entry.kind == PathEntry::Kind::link;
  safety.others_may_write = !link && entry.others_may_write;
  safety.sticky = !link && entry.sticky;
  safety.folder = path;
  return safety;
}

// The names of a path, in order, at the front of those still to walk.
void put_in_front(std::deque<std::string>& names, std::string_view path) {
  std::deque<std::string> own;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    if (!name.empty() && name != ".") own.emplace_back(name);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  names.insert(names.begin(), own.begin(), own.end());
}

std::string parent_of(const std::string& real) {
  std::size_t slash = real.rfind('/');
  return slash == std::string::npos ? std::string() : real.substr(0, slash);
}

}  // namespace

bool safe_for_a_private_folder(const FolderSafety& folder) {
  return folder.owned_by_user_or_administrator && (!folder.others_may_write || folder.sticky);
}

std::optional<FolderSafety> walk_to_folder(std::string_view absolute, const PathLooks& looks) {
  if (!absolute.starts_with('/')) return std::nullopt;
  std::optional<PathEntry> root = looks.look("/");
  if (!root || root->kind != PathEntry::Kind::folder) return std::nullopt;
  FolderSafety last = safety_of(*root, "/");
  if (!safe_for_a_private_folder(last)) return last;
  std::deque<std::string> names;
  put_in_front(names, absolute);
  std::string real;  // the folder reached so far, every link resolved; empty for the root
  int links = 0;
  while (!names.empty()) {
    std::string name = std::move(names.front());
    names.pop_front();
    if (name == "..") {
      real = parent_of(real);
      continue;
    }
    std::string path = real + "/" + name;
    std::optional<PathEntry> entry = looks.look(path);
    if (!entry) return std::nullopt;
    FolderSafety step = safety_of(*entry, path);
    if (!safe_for_a_private_folder(step)) return step;
    if (entry->kind == PathEntry::Kind::link) {
      std::optional<std::string> target = looks.link_target(path);
      if (!target || target->empty() || ++links > most_links) return std::nullopt;
      if (target->starts_with('/')) real.clear();
      put_in_front(names, *target);
      continue;
    }
    if (entry->kind != PathEntry::Kind::folder) return std::nullopt;
    real = path;
    last = step;
  }
  last.folder = std::string(absolute);
  last.real_path = real.empty() ? "/" : real;
  return last;
}
