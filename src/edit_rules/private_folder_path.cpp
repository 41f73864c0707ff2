#include "edit_rules/private_folder_path.h"

bool text_path_too_long(std::string_view folder, std::size_t path_limit) {
  if (path_limit == 0) return false;
  std::size_t length = folder.size() + 1 + private_folder_pattern.size() + 1 + private_text_name.size();
  return length + 1 > path_limit;
}
