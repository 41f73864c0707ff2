#include "edit_session/edit_policy.h"

std::optional<EditorCommand> choose_editor(const Host& host) {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    std::string command = host.variable(variable);
    if (!command.empty()) return EditorCommand{command, variable};
  }
  std::optional<std::string> own = host.own_editor();
  if (!own) return std::nullopt;
  return EditorCommand{*own, ""};
}

std::vector<std::string> kept_text_folders(const Host& host) {
  std::vector<std::string> folders;
  std::vector<std::string> places = host.temporary_folders();
  if (std::string home = host.home_folder(); !home.empty()) places.insert(places.begin(), std::move(home));
  for (const std::string& folder : places) {
    std::optional<FolderSafety> safety = host.folder_safety(folder);
    if (safety && safe_for_a_private_folder(*safety)) folders.push_back(safety->real_path);
  }
  return folders;
}
