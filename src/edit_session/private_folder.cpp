#include "edit_session/private_folder.h"

#include <optional>

#include "console/messages.h"
#include "edit_rules/private_folder_path.h"

namespace {

// Why a temporary folder is no place for the private folder; empty when it is one.
std::optional<text::FolderRefusal> refusal_of(const std::optional<FolderSafety>& safety) {
  if (!safety) return text::FolderRefusal::missing;
  if (!safety->owned_by_user_or_administrator) return text::FolderRefusal::another_owner;
  if (!safe_for_a_private_folder(*safety)) return text::FolderRefusal::others_may_write;
  if (text_path_too_long(safety->real_path, safety->path_limit)) return text::FolderRefusal::path_too_long;
  return std::nullopt;
}

}  // namespace

std::unique_ptr<EditSession> open_private_folder(Host& host, OwnVoice& voice, std::string_view text) {
  for (const std::string& folder : host.temporary_folders()) {
    std::optional<FolderSafety> safety = host.folder_safety(folder);
    if (std::optional<text::FolderRefusal> refusal = refusal_of(safety)) {
      voice.to_errors(text::folder_passed_over(*refusal), safety ? safety->folder : folder);
      continue;
    }
    FileFault fault = FileFault::failed;
    // By its real path, checked: no link on the way is looked up again.
    if (std::unique_ptr<EditSession> session = host.open_edit_session(safety->real_path, fault)) {
      fault = session->write(text);
      if (fault == FileFault::none) return session;
    }
    voice.to_errors(text::private_folder_failed(fault), folder);
  }
  voice.to_errors(text::no_private_folder());
  return nullptr;
}
