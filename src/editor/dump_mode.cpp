#include <memory>

#include "editor/list_modes.h"
#include "editor/list_target.h"

int run_dump(Host& host, OwnVoice& voice, std::string_view path) {
  std::unique_ptr<LoadedTarget> target = load_target(host, voice, path);
  if (!target) return 1;
  voice.output_as_is(UserText(host, voice).dump(*target));
  return 0;
}
