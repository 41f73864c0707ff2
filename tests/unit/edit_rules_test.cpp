// The rules --edit follows on every host: where a private folder may go (the
// folder walk over a table of names), and how a POSIX shell takes the
// editor's command.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "edit_rules/editor_leftovers.h"
#include "edit_rules/folder_walk.h"
#include "edit_rules/shell_command.h"

namespace {

// Names as a host would give them: the user's, root's (both safe owners) or
// another user's; folders, links and files.
struct Name {
  PathEntry entry;
  std::string target = {};  // a link's
};

Name folder(bool owned = true, bool writable = false, bool sticky = false) {
  return {{PathEntry::Kind::folder, owned, writable, sticky}, ""};
}
Name link(std::string target, bool owned = true) { return {{PathEntry::Kind::link, owned, true, false}, target}; }

class TableLooks final : public PathLooks {
 public:
  explicit TableLooks(std::map<std::string, Name> names) : names_(std::move(names)) {}
  std::optional<PathEntry> look(const std::string& path) const override {
    auto found = names_.find(path);
    if (found == names_.end()) return std::nullopt;
    return found->second.entry;
  }
  std::optional<std::string> link_target(const std::string& path) const override {
    auto found = names_.find(path);
    if (found == names_.end() || found->second.entry.kind != PathEntry::Kind::link) return std::nullopt;
    return found->second.target;
  }

 private:
  std::map<std::string, Name> names_;
};

// A small tree: the user u's home, another user v's, a sticky /tmp, and
// links of each.
std::map<std::string, Name> tree() {
  return {
      {"/", folder()},
      {"/home", folder()},
      {"/home/u", folder()},
      {"/home/u/real", folder()},
      {"/home/u/open", folder(true, true)},
      {"/home/u/file", {{PathEntry::Kind::other, true, false, false}, ""}},
      {"/home/u/t", link("/home/v/l")},              // u's link to v's link
      {"/home/u/rel", link("../u/real")},            // relative, through ..
      {"/home/u/to_tmp", link("/tmp")},
      {"/home/u/loop", link("loop")},
      {"/home/u/chain", link("t/inner")},            // through v's link, then inside its target
      {"/home/u/o", link("/opt/vl")},                // u's link to v's link in root's folder
      {"/home/u/deep", link("/opt/ul/inner")},       // inside a target: u's link, then v's
      {"/opt", folder()},
      {"/opt/vl", link("/home/u/real", false)},
      {"/opt/ul", link("/opt/vl")},
      {"/home/v", folder(false)},
      {"/home/v/l", link("/home/u/real", false)},    // v can re-point it
      {"/home/v/own", folder(false)},
      {"/home/u/to_v", link("/home/v/own")},
      {"/home/u/real/inner", folder()},
      {"/tmp", folder(true, true, true)},
      {"/srv", folder(true, true)},
  };
}

struct Walk {
  const char* name;
  const char* path;
  bool found;
  bool safe;
  const char* described;  // the folder or link the safety names
  const char* real;       // the real path, where safe
};

void PrintTo(const Walk& walk, std::ostream* out) { *out << walk.name; }

const Walk walks[] = {
    {"own_folder", "/home/u/real", true, true, "/home/u/real", "/home/u/real"},
    {"trailing_slash_and_dots", "/home/u/./real/", true, true, "/home/u/./real/", "/home/u/real"},
    {"sticky_folder", "/tmp", true, true, "/tmp", "/tmp"},
    {"own_link_to_sticky", "/home/u/to_tmp", true, true, "/home/u/to_tmp", "/tmp"},
    {"relative_link_through_dot_dot", "/home/u/rel", true, true, "/home/u/rel", "/home/u/real"},
    {"writable_by_others", "/home/u/open", true, false, "/home/u/open", ""},
    {"under_a_writable_folder", "/srv/x", true, false, "/srv", ""},
    {"another_users_folder", "/home/v/own", true, false, "/home/v", ""},
    {"own_link_to_another_users_folder", "/home/u/to_v", true, false, "/home/v", ""},
    // The link u owns is fine; the one it leads to is v's, which v can re-point.
    {"another_users_link_at_the_second_level", "/home/u/o", true, false, "/opt/vl", ""},
    {"another_users_link_deeper_in_a_target", "/home/u/deep", true, false, "/opt/vl", ""},
    {"another_users_folder_on_a_links_way", "/home/u/t", true, false, "/home/v", ""},
    {"another_users_folder_inside_a_links_target", "/home/u/chain", true, false, "/home/v", ""},
    {"another_users_folder_named_below", "/home/u/t/inner", true, false, "/home/v", ""},
    {"missing", "/home/u/none", false, false, "", ""},
    {"a_file", "/home/u/file", false, false, "", ""},
    {"a_loop", "/home/u/loop", false, false, "", ""},
    {"relative_path", "home/u/real", false, false, "", ""},
};

class FolderWalk : public testing::TestWithParam<Walk> {};

TEST_P(FolderWalk, FindsTheFirstUnsafeStepOrTheRealFolder) {
  const Walk& walk = GetParam();
  std::optional<FolderSafety> safety = walk_to_folder(walk.path, TableLooks(tree()));
  ASSERT_EQ(safety.has_value(), walk.found);
  if (!safety) return;
  EXPECT_EQ(safe_for_a_private_folder(*safety), walk.safe);
  EXPECT_EQ(safety->folder, walk.described);
  if (walk.safe) {
    EXPECT_EQ(safety->real_path, walk.real);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, FolderWalk, testing::ValuesIn(walks),
                         [](const testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

TEST(FolderWalk, RootThatOthersMayWriteIsUnsafe) {
  std::map<std::string, Name> names = tree();
  names["/"] = folder(true, true);
  std::optional<FolderSafety> safety = walk_to_folder("/home/u/real", TableLooks(names));
  ASSERT_TRUE(safety);
  EXPECT_FALSE(safe_for_a_private_folder(*safety));
  EXPECT_EQ(safety->folder, "/");
}

struct SafetyCase {
  bool owned, writable, sticky, safe;
};

TEST(SafeForAPrivateFolder, OwnerAndWritersDecide) {
  const SafetyCase cases[] = {
      {true, false, false, true}, {true, true, true, true},   {true, true, false, false},
      {false, false, false, false}, {false, true, true, false}, {true, false, true, true},
  };
  for (const SafetyCase& row : cases) {
    FolderSafety safety;
    safety.owned_by_user_or_administrator = row.owned;
    safety.others_may_write = row.writable;
    safety.sticky = row.sticky;
    EXPECT_EQ(safe_for_a_private_folder(safety), row.safe) << row.owned << row.writable << row.sticky;
  }
}

struct ShellCase {
  const char* command;
  bool needs_a_shell;
  const char* with_exec;
  const char* program;
  const char* looked_up;  // the program exec runs, where the caller can look it up as the shell would
};

TEST(ShellCommand, TableOfEditorCommands) {
  const ShellCase cases[] = {
      {"vim", false, "exec vim", "vim", "vim"},
      {"/usr/bin/nvim", false, "exec /usr/bin/nvim", "nvim", "/usr/bin/nvim"},
      {"code --wait", true, "exec code --wait", "code", "code"},
      {"FOO=1 vi", true, "FOO=1 exec vi", "vi", ""},
      {"  A=1\tB=2  emacs -nw", true, "  A=1\tB=2  exec emacs -nw", "emacs", ""},
      {"FOO='a b' vi", true, "exec FOO='a b' vi", "", ""},
      {"vi; echo done", true, "vi; echo done", "vi;", ""},
      {"vi | cat", true, "vi | cat", "vi", ""},
      {"if true; then vi; fi", true, "if true; then vi; fi", "if", ""},
      {"exec vi", true, "exec vi", "exec", ""},
      {"! vi", true, "! vi", "!", ""},
      {": nothing", true, ": nothing", ":", ""},
      {"eval vi", true, "eval vi", "eval", ""},
      {"command vi", true, "command vi", "command", ""},
      {"'my editor' -f", true, "exec 'my editor' -f", "", ""},
      {"~/bin/ed", true, "exec ~/bin/ed", "", ""},
      {"FOO=1", true, "exec FOO=1", "FOO=1", "FOO=1"},
      {"FOO=1   ", true, "FOO=1   ", "", ""},
      {"   ", true, "   ", "", ""},
  };
  for (const ShellCase& row : cases) {
    EXPECT_EQ(needs_a_shell(row.command), row.needs_a_shell) << row.command;
    EXPECT_EQ(with_exec(row.command), row.with_exec) << row.command;
    EXPECT_EQ(program_name(row.command), row.program) << row.command;
    EXPECT_EQ(program_exec_runs(row.command), row.looked_up) << row.command;
  }
}

TEST(EditorLeftovers, NamesBesideTheText) {
  const std::pair<const char*, LeftoverKind> names[] = {
      {".kx.txt.swp", LeftoverKind::swap},       {".kx.txt.swo", LeftoverKind::swap},
      {".kx.txt.swa", LeftoverKind::swap},       {".kx.txt.sw", LeftoverKind::none},
      {".kx.txt.swpx", LeftoverKind::none},      {"kx.txt.swp", LeftoverKind::none},
      {"kx.txt.save", LeftoverKind::plain_text}, {"kx.txt.save.1", LeftoverKind::plain_text},
      {"kx.txt.save.", LeftoverKind::none},      {"kx.txt.save.x", LeftoverKind::none},
      {"#kx.txt#", LeftoverKind::plain_text},    {"kx.txt~", LeftoverKind::none},
      {".#kx.txt", LeftoverKind::none},          {"kx.txt", LeftoverKind::none},
  };
  for (const auto& [name, kind] : names) EXPECT_EQ(leftover_kind(name, "kx.txt"), kind) << name;
}

TEST(EditorLeftovers, FamiliesAndTheirQuestion) {
  const std::pair<const char*, EditorFamily> programs[] = {
      {"vim", EditorFamily::vim},     {"vi", EditorFamily::vim},        {"vim.basic", EditorFamily::vim},
      {"view", EditorFamily::vim},    {"nvim", EditorFamily::neovim},   {"nano", EditorFamily::other},
      {"emacs", EditorFamily::other}, {"vimmer", EditorFamily::other},  {"", EditorFamily::other},
  };
  for (const auto& [program, family] : programs) EXPECT_EQ(editor_family(program), family) << program;
  std::vector<std::string> vim = swap_folders_question(EditorFamily::vim, "/usr/bin/vim");
  ASSERT_FALSE(vim.empty());
  EXPECT_EQ(vim.front(), "/usr/bin/vim");
  EXPECT_NE(std::find(vim.begin(), vim.end(), "--not-a-term"), vim.end());
  std::vector<std::string> neovim = swap_folders_question(EditorFamily::neovim, "nvim");
  EXPECT_NE(std::find(neovim.begin(), neovim.end(), "--headless"), neovim.end());
  for (const std::vector<std::string>& words : {vim, neovim}) {
    // No swap, history or state of its own for the question.
    EXPECT_NE(std::find(words.begin(), words.end(), "-n"), words.end());
    EXPECT_NE(std::find(words.begin(), words.end(), "NONE"), words.end());
  }
  EXPECT_TRUE(swap_folders_question(EditorFamily::other, "nano").empty());
}

TEST(EditorLeftovers, SwapPathsInTheEditorsFolders) {
  std::vector<std::string> paths =
      swap_paths(".,~/tmp,/var/tmp//,/a\\,b, /c", "/tmp/tamiro-AB12/kx.txt", "/home/u");
  ASSERT_EQ(paths.size(), 4u * 16u);
  EXPECT_EQ(paths[0], "/home/u/tmp/kx.txt.swp");
  EXPECT_EQ(paths[1], "/home/u/tmp/kx.txt.swo");
  EXPECT_EQ(paths[15], "/home/u/tmp/kx.txt.swa");
  EXPECT_EQ(paths[16], "/var/tmp/%tmp%tamiro-AB12%kx.txt.swp");
  EXPECT_EQ(paths[32], "/a,b/kx.txt.swp");
  EXPECT_EQ(paths[48], "/c/kx.txt.swp");
  EXPECT_TRUE(swap_paths(".", "/tmp/t/kx.txt", "/home/u").empty()) << "the text's own folder is looked at apart";
}

}  // namespace
