#include "edit_rules/editor_leftovers.h"

namespace {

// vim's swap takes .swp, and .swo, .swn and so on down to .swa where the
// name before it is taken.
std::vector<std::string> swap_suffixes() {
  std::vector<std::string> suffixes;
  for (char last = 'p'; last >= 'a'; --last) suffixes.push_back(std::string(".sw") + last);
  return suffixes;
}

// The entries of a comma-separated option value, "\," a comma in a name.
std::vector<std::string> option_entries(std::string_view value) {
  std::vector<std::string> entries(1);
  for (std::size_t at = 0; at < value.size(); ++at) {
    if (value[at] == '\\' && at + 1 < value.size() && value[at + 1] == ',') {
      entries.back() += ',';
      ++at;
    } else if (value[at] == ',') {
      entries.emplace_back();
      while (at + 1 < value.size() && value[at + 1] == ' ') ++at;
    } else {
      entries.back() += value[at];
    }
  }
  return entries;
}

}  // namespace

EditorFamily editor_family(std::string_view program) {
  if (program == "nvim") return EditorFamily::neovim;
  for (std::string_view vim : {"vim", "vi", "view", "rvim", "gvim", "vimdiff"}) {
    if (program == vim) return EditorFamily::vim;
  }
  if (program.starts_with("vim.")) return EditorFamily::vim;  // Debian's vim.basic, vim.tiny, vim.nox
  return EditorFamily::other;
}

LeftoverKind leftover_kind(std::string_view name, std::string_view text_name) {
  std::string swap_stem(1, '.');
  swap_stem += text_name;
  if (name.size() == swap_stem.size() + 4 && name.starts_with(swap_stem)) {
    for (const std::string& suffix : swap_suffixes()) {
      if (name.ends_with(suffix)) return LeftoverKind::swap;
    }
  }
  std::string save = std::string(text_name) + ".save";
  if (name == save) return LeftoverKind::plain_text;
  if (name.starts_with(save + ".") && name.size() > save.size() + 1 &&
      name.substr(save.size() + 1).find_first_not_of("0123456789") == std::string_view::npos) {
    return LeftoverKind::plain_text;  // nano's kx.txt.save.1 where kx.txt.save is taken
  }
  std::string auto_save(1, '#');
  auto_save += text_name;
  auto_save += '#';
  if (name == auto_save) return LeftoverKind::plain_text;
  return LeftoverKind::none;
}

std::vector<std::string> swap_folders_question(EditorFamily family, const std::string& program) {
  const std::string write = "call writefile([&directory], '/dev/fd/3')";
  if (family == EditorFamily::vim) return {program, "--not-a-term", "-n", "-i", "NONE", "-c", write, "-c", "qa!"};
  if (family == EditorFamily::neovim) return {program, "--headless", "-n", "-i", "NONE", "-c", write, "-c", "qa!"};
  return {};
}

std::vector<std::string> swap_paths(std::string_view directory, std::string_view text_path, std::string_view home) {
  std::vector<std::string> paths;
  std::size_t slash = text_path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? text_path : text_path.substr(slash + 1);
  for (std::string entry : option_entries(directory)) {
    if (entry.starts_with("~/") && !home.empty()) entry = std::string(home) + entry.substr(1);
    // The text's own folder (".", "./…") is the private folder, looked at already.
    if (!entry.starts_with('/')) continue;
    bool whole_path = entry.ends_with("//");
    while (entry.size() > 1 && entry.ends_with('/')) entry.pop_back();
    std::string stem = std::string(name);
    if (whole_path) {
      stem = std::string(text_path);
      for (char& c : stem) {
        if (c == '/') c = '%';
      }
    }
    for (const std::string& suffix : swap_suffixes()) paths.push_back(entry + "/" + stem + suffix);
  }
  return paths;
}
