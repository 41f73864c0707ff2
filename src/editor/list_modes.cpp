#include "editor/list_modes.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "console/messages.h"
#include "console/session_commands.h"
#include "console/startup.h"
#include "editor/edit_policy.h"
#include "editing/list_store.h"
#include "host/transcoders.h"
#include "list_text/dump.h"
#include "list_text/parse.h"
#include "list_text/shown_line.h"

namespace {

constexpr int most_problems_shown = 20;
static_assert(static_cast<std::size_t>(ListError::space_at_an_end) + 1 == text::list_problem_count,
              "a message for each problem of a list text");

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

  // A message of the program's own (Shift_JIS) to standard error, in the
  // user's encoding; the user's own text, in that encoding already, goes in
  // at the message's mark.
  void tell(std::string_view sjis, std::string_view user_text = {}, bool whole_line = true) {
    std::optional<std::string> shown = encoding_ == TextEncoding::utf8 ? to_utf8_->convert_exactly(sjis)
                                                                        : std::optional<std::string>(sjis);
    std::string message = shown ? *shown : std::string(sjis);
    std::size_t at = message.find(text::user_text_mark);
    if (at != std::string::npos) message.replace(at, 1, user_text);
    if (!whole_line && message.ends_with('\n')) message.pop_back();
    host_.console().errors_as_is(message);
  }

  // The block as the user's text.
  std::string dump(const LoadedTarget& target) const {
    return dump_list(list_of(target.block), target.block.capacity(), encoding_, codec_);
  }

  // A text of the user's, checked against the block.
  ParsedList parse(const LoadedTarget& target, std::string_view text) const {
    return parse_list(text, list_of(target.block), target.block.capacity(), codec_);
  }

  // Each problem as NAME:LINE: message, the first few of them, each with its
  // line under it.
  void report(std::string_view name, const ParsedList& parsed) {
    bool japanese = host_.japanese_messages();
    const std::vector<ListProblem>& problems = parsed.problems;
    int shown = 0;
    for (const ListProblem& problem : problems) {
      if (shown++ == most_problems_shown) break;
      std::string where = std::string(name) + ":" + (problem.line > 0 ? std::to_string(problem.line) + ":" : "");
      host_.console().errors_as_is(where + " ");
      auto index = static_cast<std::size_t>(problem.error);
      tell(std::string(japanese ? text::list_problems_japanese[index] : text::list_problems_english[index]) + "\n");
      if (problem.line > 0) show_line(parsed, problem.line);
    }
    int hidden = static_cast<int>(problems.size()) - most_problems_shown;
    if (hidden > 0) {
      host_.console().errors_as_is(std::string(name) + ": ");
      tell(text::more_problems(hidden, japanese));
    }
  }

 private:
  // The line, indented, within the columns a line of standard error takes.
  void show_line(const ParsedList& parsed, int number) {
    constexpr std::size_t indent = 4;
    std::size_t columns = std::max(host_.error_columns(), indent + 8) - indent;
    std::string line = shown_line(line_of(parsed.body, number), parsed.encoding, encoding_, codec_, columns);
    host_.console().errors_as_is(std::string(indent, ' ') + line + "\n");
  }

  Host& host_;
  TextEncoding encoding_;
  std::unique_ptr<Transcoder> to_utf8_;
  std::unique_ptr<Transcoder> to_sjis_;
  RoundTripCodec codec_;
};

// Stores a valid list and saves it as 'e' does: 0 saved or nothing to
// change, 1 not saved (after the save's message), 3 saved but not confirmed
// by the disk.
int save_list(Host& host, UserText& user, LoadedTarget& target, const DefinitionList& list) {
  if (!store_list(target.block, list)) {
    user.tell(host.japanese_messages() ? text::list_unchanged_japanese : text::list_unchanged_english);
    return 0;
  }
  switch (save_target(host.dialogue(), host.files(), target.image, false)) {
    case SaveError::none:
      return 0;
    case SaveError::unconfirmed:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

int run_dump(Host& host, std::string_view path) {
  std::unique_ptr<LoadedTarget> target = load(host, path);
  if (!target) return 1;
  host.console().output_as_is(UserText(host).dump(*target));
  return 0;
}

int run_load(Host& host, std::string_view file, std::string_view path) {
  std::unique_ptr<LoadedTarget> target = load(host, path);
  if (!target) return 1;
  UserText user(host);
  TextRead read = file == "-" ? TextRead{host.console().read_all_input(), FileFault::io_error}
                               : host.files().read_whole_file(file);
  const std::optional<std::string>& text = read.text;
  if (!text) {
    user.tell(text::unreadable_file(read.fault, host.japanese_messages()), file);
    return 2;
  }
  if (text->size() > most_text_bytes) {
    user.tell(text::text_too_large(host.japanese_messages()), file);
    return 2;
  }
  ParsedList parsed = user.parse(*target, *text);
  if (!parsed.problems.empty()) {
    user.report(file, parsed);
    return 2;
  }
  return save_list(host, user, *target, parsed.list);
}

namespace {

// Lines that hold an entry: what is left of a text once comments and empty
// lines go. A text without any is one the user emptied.
bool has_entries(std::string_view text) {
  while (!text.empty()) {
    std::string_view line = next_line(text);
    if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (!line.empty() && !line.starts_with('#')) return true;
  }
  return false;
}

// One --edit, from the dump in the private folder to the save.
class Edit {
 public:
  Edit(Host& host, LoadedTarget& target, EditSession& session)
      : host_(host), user_(host), target_(target), session_(session), japanese_(host.japanese_messages()) {}

  // The run's status, or the signal that ended it, after what it would have
  // lost is kept (ending_signal()).
  int run() {
    dumped_ = user_.dump(target_);
    if (!session_.write(dumped_)) return fail(japanese_ ? text::no_private_folder_japanese : text::no_private_folder_english);
    int status = edit_until_done();
    // A signal that came meanwhile (held back by the save, if one ran) ends
    // the run once what would be lost is kept.
    if (session_.ending_signal() != 0 && status != 0) keep_on_signal();
    return status;
  }

 private:
  int edit_until_done() {
    for (;;) {
      std::optional<std::string> edited = edit_once();
      if (session_.ending_signal() != 0) return 1;
      if (!edited) return status_;
      if (edited->size() > most_text_bytes) {
        user_.tell(text::text_too_large(japanese_), text_name());
        return keep_and_end(2);
      }
      ParsedList parsed = user_.parse(target_, *edited);
      if (parsed.problems.empty()) return save(parsed.list);
      user_.report(text_name(), parsed);
      host_.dialogue().to_errors(japanese_ ? text::edit_again_japanese : text::edit_again_english);
      if (!host_.dialogue().ask_yes_no()) return keep_and_end(2);
    }
  }

  // The folder, where the editor left more in it than the text; else the
  // text, where it differs from the dump.
  void keep_on_signal() {
    if (kept_) return;
    if (std::optional<std::string> folder = session_.keep_folder(kept_text_folders(host_))) {
      user_.tell(text::folder_kept(japanese_), *folder);
      return;
    }
    std::optional<std::string> text = session_.read();
    if (text && *text != dumped_) keep_and_end(1);
  }

  // Runs the editor once: the text it left, or empty with status_ set.
  std::optional<std::string> edit_once() {
    std::optional<EditorCommand> editor = choose_editor(host_);
    if (!editor) return end(1, japanese_ ? text::no_editor_japanese : text::no_editor_english);
    editor_name_ = editor->command;
    // At a terminal the line goes once the editor is back, as git's does.
    bool at_terminal = host_.console().errors_at_terminal();
    user_.tell(text::editor_waiting(japanese_), editor_name_, !at_terminal);
    auto started = std::chrono::steady_clock::now();
    std::optional<int> status = session_.run_editor(*editor);
    if (at_terminal) host_.console().errors_as_is("\r\x1b[K");
    if (!status) {
      user_.tell(text::editor_not_started(japanese_), editor_name_);
      return end(1);
    }
    std::optional<std::string> edited = session_.read();
    if (!edited && !session_.text_is_a_file()) {
      user_.tell(text::text_not_a_file(japanese_), text_name());
      return end(1);
    }
    if (*status != 0 || !edited) {
      user_.tell(text::editor_failed(*status, japanese_), editor_name_);
      if (edited && *edited != dumped_) keep_and_end(1);
      return end(1);
    }
    if (*edited == dumped_ && std::chrono::steady_clock::now() - started < std::chrono::seconds(1)) {
      // A GUI editor that hands the file to a running instance, or code
      // without --wait, returns before the user has even seen the text.
      host_.dialogue().to_errors(japanese_ ? text::quick_return_japanese : text::quick_return_english);
      if (host_.dialogue().ask_yes_no()) edited = session_.read();
      if (!edited) return end(1);
    }
    if (*edited == dumped_) return end(0, japanese_ ? text::list_unchanged_japanese : text::list_unchanged_english);
    if (!has_entries(*edited)) return end(0, japanese_ ? text::text_emptied_japanese : text::text_emptied_english);
    return edited;
  }

  int save(const DefinitionList& list) {
    int changed = entries_changed(list_of(target_.block), list);
    int status = save_list(host_, user_, target_, list);
    if (status == 0 && changed > 0) user_.tell(text::edit_saved(changed, japanese_));
    return status == 0 ? 0 : keep_and_end(status);  // the user's changes must not go with the folder
  }

  // The entries (the nickname, each definition by its number) that differ.
  static int entries_changed(const DefinitionList& before, const DefinitionList& after) {
    int changed = before.nickname != after.nickname ? 1 : 0;
    std::size_t most = std::max(before.definitions.size(), after.definitions.size());
    for (std::size_t at = 0; at < most; ++at) {
      bool both = at < before.definitions.size() && at < after.definitions.size();
      if (!both || !(before.definitions[at] == after.definitions[at])) ++changed;
    }
    return changed;
  }

  int keep_and_end(int status) {
    if (std::optional<std::string> kept = session_.keep(kept_text_folders(host_))) {
      user_.tell(text::text_kept(japanese_), *kept);
    }
    kept_ = true;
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
  std::string dumped_;
  bool kept_ = false;
  int status_ = 0;
};

}  // namespace

int run_edit(Host& host, std::string_view path) {
  std::unique_ptr<LoadedTarget> target = load(host, path);
  if (!target) return 1;
  std::optional<std::string> parent = private_folder_parent(host);
  std::unique_ptr<EditSession> session = parent ? host.open_edit_session(*parent) : nullptr;
  if (!session) {
    UserText(host).tell(host.japanese_messages() ? text::no_private_folder_japanese : text::no_private_folder_english);
    return 1;
  }
  int status = Edit(host, *target, *session).run();
  int signal = session->ending_signal();
  session.reset();  // the folder goes before the signal takes its course
  if (signal != 0) host.end_by_signal(signal);
  return status;
}
