#include "console/startup.h"

#include "console/messages.h"

void print_banner(Dialogue& dialogue) {
  for (const char* const* line = text::banner; **line != '\0'; ++line) dialogue.say(*line);
}

bool load_target(Dialogue& dialogue, FileSystem& files, TargetImage& image) {
  switch (image.load(files)) {
    case LoadError::none:
      return true;
    case LoadError::cannot_open:
      dialogue.say(text::target_open_failed);
      return false;
    case LoadError::size_abnormal:
      dialogue.say(text::target_size_abnormal);
      return false;
    case LoadError::out_of_memory:
      dialogue.say(text::out_of_memory);
      return false;
    case LoadError::read_failed:
      dialogue.say(text::target_read_failed);
      return false;
  }
  return false;
}

std::optional<LocatedBlock> check_block(Dialogue& dialogue, TargetImage& image) {
  LocatedBlock located = locate_block(image.bytes());
  switch (located.error) {
    case LocateError::none:
      return located;
    case LocateError::no_signature:
      dialogue.say(text::no_signature);
      break;
    case LocateError::no_end_marker:
      dialogue.say(text::no_end_marker);
      break;
    case LocateError::layout_mismatch:
      // The expected offset is shown as a 16-bit value.
      dialogue.showf(text::layout_offsets_format, static_cast<unsigned>(located.marker_found_at),
                     static_cast<unsigned>(located.marker_expected_at) & 0xFFFFu);
      dialogue.say(text::layout_internal);
      dialogue.say(text::layout_exepack);
      break;
    case LocateError::wrong_version:
      dialogue.say(text::version_wrong);
      dialogue.say(text::version_hint);
      break;
    case LocateError::count_abnormal:
      dialogue.say(text::count_abnormal);
      break;
  }
  return std::nullopt;
}
