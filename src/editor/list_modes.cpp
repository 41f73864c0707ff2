#include "editor/list_modes.h"

#include <algorithm>
#include <chrono>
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
// Where a message holds the user's own text; a control byte no message has.
constexpr char placeholder[] = "\x01";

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

  // A message of the program's own (Shift_JIS) to standard error, in the
  // user's encoding; the user's own text (a name, a path), which is in that
  // encoding already, stands in it as `placeholder`.
  void tell(std::string_view sjis, std::string_view user_text = {}) {
    std::optional<std::string> shown = encoding_ == TextEncoding::utf8 ? to_utf8_->convert_exactly(sjis)
                                                                        : std::optional<std::string>(sjis);
    std::string message = shown ? *shown : std::string(sjis);
    std::size_t at = message.find(placeholder);
    if (at != std::string::npos) message.replace(at, 1, user_text);
    host_.console().errors_as_is(message);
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
  std::unique_ptr<LoadedTarget> target = load(host, path);
  if (!target) return 1;
  UserText user(host);
  std::optional<std::string> text = file == "-" ? host.console().read_all_input() : host.files().read_whole_file(file);
  if (!text) {
    user.tell(text::unreadable_file(placeholder, host.japanese_messages()), file);
    return 2;
  }
  return store_and_save(host, user, *target, file, *text);
}

namespace {

// Lines that hold an entry: what is left of a text once comments and empty
// lines go. A text without any is one the user emptied.
bool has_entries(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (!line.empty() && !line.starts_with('#')) return true;
    at = end + 1;
  }
  return false;
}

// One --edit, from the dump in the private folder to the save.
class Edit {
 public:
  Edit(Host& host, LoadedTarget& target, EditSession& session)
      : host_(host), user_(host), target_(target), session_(session), japanese_(host.japanese_messages()) {}

  int run() {
    std::string dumped = dump_list(list_of(target_.block), target_.block.capacity(), user_.encoding(), user_.codec());
    if (!session_.write(dumped)) return fail(japanese_ ? text::no_private_folder_japanese : text::no_private_folder_english);
    for (;;) {
      std::optional<std::string> edited = edit_once(dumped);
      if (!edited) return status_;
      ParsedList parsed = parse_list(*edited, list_of(target_.block), target_.block.capacity(), user_.codec());
      if (parsed.problems.empty()) return save(parsed.list);
      user_.report(text_name(), parsed.problems);
      host_.dialogue().to_errors(japanese_ ? text::edit_again_japanese : text::edit_again_english);
      if (!host_.dialogue().ask_yes_no()) return keep_and_end(2);
    }
  }

 private:
  // Runs the editor once: the text it left, or empty with status_ set.
  std::optional<std::string> edit_once(const std::string& dumped) {
    std::optional<std::string> editor = session_.editor();
    if (!editor) return end(1, japanese_ ? text::no_editor_japanese : text::no_editor_english);
    editor_name_ = *editor;
    user_.tell(text::editor_waiting(placeholder, japanese_), editor_name_);
    auto started = std::chrono::steady_clock::now();
    EditorRun run = session_.run_editor();
    if (run.result == EditorRun::Result::refused) return end(1, japanese_ ? text::no_editor_japanese : text::no_editor_english);
    if (run.result == EditorRun::Result::could_not_start) {
      user_.tell(text::editor_not_started(placeholder, japanese_), editor_name_);
      return end(1);
    }
    std::optional<std::string> edited = session_.read();
    if (run.status != 0 || !edited) {
      user_.tell(text::editor_failed(placeholder, japanese_), editor_name_);
      if (edited && *edited != dumped) keep_and_end(1);
      return end(1);
    }
    if (*edited == dumped && std::chrono::steady_clock::now() - started < std::chrono::seconds(1)) {
      // A GUI editor that hands the file to a running instance, or code
      // without --wait, returns before the user has even seen the text.
      host_.dialogue().to_errors(japanese_ ? text::quick_return_japanese : text::quick_return_english);
      if (host_.dialogue().ask_yes_no()) edited = session_.read();
      if (!edited) return end(1);
    }
    if (*edited == dumped) return end(0, japanese_ ? text::list_unchanged_japanese : text::list_unchanged_english);
    if (!has_entries(*edited)) return end(0, japanese_ ? text::text_emptied_japanese : text::text_emptied_english);
    return edited;
  }

  int save(const DefinitionList& list) {
    if (!store_list(target_.block, list)) {
      user_.tell(japanese_ ? text::list_unchanged_japanese : text::list_unchanged_english);
      return 0;
    }
    if (save_target(host_.dialogue(), host_.files(), target_.image, false)) return 0;
    return keep_and_end(1);  // the user's changes must not go with the folder
  }

  int keep_and_end(int status) {
    if (std::optional<std::string> kept = session_.keep()) user_.tell(text::text_kept(placeholder, japanese_), *kept);
    return status;
  }

  std::nullopt_t end(int status, const char* message = nullptr) {
    if (message != nullptr) user_.tell(message);
    status_ = status;
    return std::nullopt;
  }

  int fail(const char* message) {
    user_.tell(message);
    return 1;
  }

  // The name the problems are reported under: the editor's text.
  static std::string_view text_name() { return "kx.txt"; }

  Host& host_;
  UserText user_;
  LoadedTarget& target_;
  EditSession& session_;
  bool japanese_;
  std::string editor_name_;
  int status_ = 0;
};

}  // namespace

int run_edit(Host& host, std::string_view path) {
  std::unique_ptr<LoadedTarget> target = load(host, path);
  if (!target) return 1;
  std::unique_ptr<EditSession> session = host.open_edit_session();
  if (!session) {
    UserText(host).tell(host.japanese_messages() ? text::no_private_folder_japanese : text::no_private_folder_english);
    return 1;
  }
  return Edit(host, *target, *session).run();
}
