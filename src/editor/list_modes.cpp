#include "editor/list_modes.h"

#include <memory>
#include <optional>
#include <string>

#include "console/messages.h"
#include "console/session_commands.h"
#include "console/startup.h"
#include "editing/list_store.h"
#include "host/transcoders.h"
#include "list_text/dump.h"
#include "list_text/parse.h"

namespace {

constexpr int most_problems_shown = 20;

// The target loaded and its block checked, for one of the list modes.
struct LoadedTarget {
  TargetImage image;
  ConfigBlock block;
};

std::unique_ptr<LoadedTarget> load(Host& host, std::string_view path) {
  auto loaded = std::make_unique<LoadedTarget>();
  if (!load_target(host.dialogue(), host.files(), loaded->image, path)) return nullptr;
  std::optional<LocatedBlock> located = check_block(host.dialogue(), loaded->image, Diagnostic::to_errors);
  if (!located) return nullptr;
  loaded->block = located->block;
  return loaded;
}

// The user's texts: their encoding, the round-trip rule, and the messages
// in that encoding, which go out as they are even when redirected.
class UserText {
 public:
  explicit UserText(Host& host)
      : host_(host),
        encoding_(host.shift_jis_texts() ? TextEncoding::shift_jis : TextEncoding::utf8),
        to_utf8_(open_shift_jis_to_utf8()),
        to_sjis_(open_utf8_to_shift_jis()),
        codec_(*to_utf8_, *to_sjis_) {}

  TextEncoding encoding() const { return encoding_; }
  const CharacterCodec& codec() const { return codec_; }

  // A message of the program's own (Shift_JIS) to standard error, in the user's encoding.
  void tell(std::string_view sjis) {
    std::optional<std::string> shown = encoding_ == TextEncoding::utf8 ? to_utf8_->convert_exactly(sjis)
                                                                        : std::optional<std::string>(sjis);
    host_.console().errors_as_is(shown ? *shown : std::string(sjis));
  }

  // Each problem as NAME:LINE: message, the first few of them.
  void report(std::string_view name, const std::vector<ListProblem>& problems) {
    bool japanese = host_.japanese_messages();
    int shown = 0;
    for (const ListProblem& problem : problems) {
      if (shown++ == most_problems_shown) break;
      std::string where = std::string(name) + ":" + (problem.line > 0 ? std::to_string(problem.line) + ":" : "");
      host_.console().errors_as_is(where + " ");
      auto index = static_cast<std::size_t>(problem.error);
      tell(std::string(japanese ? text::list_problems_japanese[index] : text::list_problems_english[index]) + "\n");
    }
    int hidden = static_cast<int>(problems.size()) - most_problems_shown;
    if (hidden > 0) {
      host_.console().errors_as_is(std::string(name) + ": ");
      tell(text::more_problems(hidden, japanese));
    }
  }

 private:
  Host& host_;
  TextEncoding encoding_;
  std::unique_ptr<Transcoder> to_utf8_;
  std::unique_ptr<Transcoder> to_sjis_;
  RoundTripCodec codec_;
};

// Checks the text against the block and saves it: 0 saved or nothing to
// change, 1 not saved, 2 not valid.
int store_and_save(Host& host, UserText& user, LoadedTarget& target, std::string_view name, std::string_view text) {
  ParsedList parsed = parse_list(text, list_of(target.block), target.block.capacity(), user.codec());
  if (!parsed.problems.empty()) {
    user.report(name, parsed.problems);
    return 2;
  }
  if (!store_list(target.block, parsed.list)) {
    user.tell(host.japanese_messages() ? text::list_unchanged_japanese : text::list_unchanged_english);
    return 0;
  }
  return save_target(host.dialogue(), host.files(), target.image, false) ? 0 : 1;
}

}  // namespace

int run_dump(Host& host, std::string_view path) {
  std::unique_ptr<LoadedTarget> target = load(host, path);
  if (!target) return 1;
  UserText user(host);
  host.console().output_as_is(
      dump_list(list_of(target->block), target->block.capacity(), user.encoding(), user.codec()));
  return 0;
}

int run_load(Host& host, std::string_view file, std::string_view path) {
  UserText user(host);
  std::optional<std::string> text = file == "-" ? host.console().read_all_input() : host.files().read_whole_file(file);
  if (!text) {
    user.tell(text::unreadable_file(file, host.japanese_messages()));
    return 2;
  }
  std::unique_ptr<LoadedTarget> target = load(host, path);
  if (!target) return 1;
  return store_and_save(host, user, *target, file, *text);
}

int run_edit(Host& host, std::string_view path) {
  (void)host;
  (void)path;
  return 2;
}
