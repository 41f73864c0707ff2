#include <memory>
#include <optional>
#include <string>

#include "editor/list_modes.h"
#include "editor/list_target.h"

int run_load(Host& host, OwnVoice& voice, std::string_view file, std::string_view path) {
  std::unique_ptr<LoadedTarget> target = load_target(host, voice, path);
  if (!target) return 1;
  UserText user(host, voice);
  TextRead read = file == "-" ? TextRead{host.console().read_all_input(), FileFault::io_error}
                               : host.files().read_whole_file(file);
  const std::optional<std::string>& text = read.text;
  if (!text) {
    user.tell(text::unreadable_file(read.fault), file);
    return 2;
  }
  if (text->size() > most_text_bytes) {
    user.tell(file == "-" ? text::input_too_large() : text::text_too_large(), file);
    return 2;
  }
  ParsedList parsed = user.parse(*target, *text, file);
  if (!parsed.problems.empty()) {
    user.report(file, parsed, target->block.capacity());
    return 2;
  }
  return save_list(host, user, *target, parsed.list).status;
}
