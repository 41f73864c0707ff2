// Whether a folder is a safe place for the private folder of --edit and for
// a kept text: the rule, once, over the few calls a host gives (what a name
// is, without following it, and where a link leads).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Of a folder that may hold the private folder: whether someone else could
// rename or replace what is made in it. Of every folder from the root down,
// and of every link on the way: the first that is not safe, else the folder
// itself.
struct FolderSafety {
  bool owned_by_user_or_administrator = false;
  bool others_may_write = true;
  bool sticky = false;  // others may write, but not rename or remove what is not theirs
  std::string folder;   // the folder (or link) on the way that these describe
  std::size_t path_limit = 0;  // the longest path the host's calls take, with its ending NUL; 0 for none
  std::string real_path;       // the folder with every link resolved: where every later open goes
};

// True when nobody but the user (or the administrator) can rename or replace
// what the user makes in the folder: owned by them, and writable by nobody
// else unless sticky.
bool safe_for_a_private_folder(const FolderSafety& folder);

// One name on the way, as the host sees it without following it.
struct PathEntry {
  enum class Kind { folder, link, other };
  Kind kind = Kind::other;
  bool owned_by_user_or_administrator = false;
  bool others_may_write = false;  // by the group or anyone: meaningless for a link
  bool sticky = false;
};

// The host's calls the rule needs.
class PathLooks {
 public:
  virtual ~PathLooks() = default;
  // The entry the absolute path names, not followed; empty when there is none.
  virtual std::optional<PathEntry> look(const std::string& path) const = 0;
  // Where the link the absolute path names leads, as written in it.
  virtual std::optional<std::string> link_target(const std::string& path) const = 0;
};

// Walks an absolute path from the root as the system resolves it, following
// every link at every level and inside every link's target: each folder on
// the way must be safe, and each link must be the user's or the
// administrator's, since its owner can re-point it. The first that is not,
// or the folder's own safety with its real path; empty where the path leads
// to no folder (or loops).
std::optional<FolderSafety> walk_to_folder(std::string_view absolute, const PathLooks& looks);
