#include "editor/list_modes.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/messages.h"
#include "console/own_voice.h"
#include "copy_command/copy_command.h"
#include "console/startup.h"
#include "target/target_image.h"
#include "editor/edit_policy.h"
#include "editing/list_changes.h"
#include "editor/private_folder_path.h"
#include "editing/list_store.h"
#include "list_text/dump.h"
#include "list_text/parse.h"
#include "list_text/shown_line.h"

namespace {

constexpr int most_problems_shown = 20;
static_assert(static_cast<std::size_t>(ListError::overline) + 1 == text::list_problem_count,
              "a message for each problem of a list text");

// The target loaded and its block checked, for one of the list modes.
struct LoadedTarget {
  TargetImage image;
  ConfigBlock block;
  std::string path;        // as the messages name it
  std::string given_path;  // as the command line gave it; empty for kx.exe here
};

// The names that differ only in case, a line each, and the way out.
std::string candidate_names(const OwnVoice& voice, const TargetImage& image) {
  std::string listed;
  for (const std::string& name : image.candidates()) listed += voice.said(text::candidate(), name);
  bool rename = image.path_cannot_choose();
  return listed + voice.said(rename ? text::candidates_renamed_way_out() : text::candidates_way_out());
}

// The files an interrupted save left, named before anything else, even when
// the target is missing; nothing is done to them.
void tell_leftovers(OwnVoice& voice, const TargetImage& image) {
  // Each command on a line of its own, the first at the text's mark.
  auto lines = [&](const OwnText& text, const std::vector<std::string>& commands) {
    voice.to_errors(text, commands.empty() ? std::string() : commands.front());
    for (std::size_t line = 1; line < commands.size(); ++line) voice.errors_as_is("  " + voice.shown(commands[line]) + "\n");
  };
  for (const Leftover& leftover : image.leftovers()) {
    if (leftover.holds == LeftoverHolds::unknown) {
      lines(text::leftover_found(leftover), leftover.remove_commands);
      continue;
    }
    voice.to_errors(text::leftover_holding(leftover), leftover.path);
    if (leftover.restore_commands.empty()) {
      lines(text::leftover_removed_with(), leftover.remove_commands);
    } else {
      lines(text::leftover_restored_with(), leftover.restore_commands);
    }
  }
}

OwnText load_failure(const TargetImage& image, LoadError error) {
  switch (error) {
    case LoadError::cannot_open:
      return text::target_unopened(image.last_load_fault());
    case LoadError::several_candidates:
      return text::several_candidates();
    case LoadError::size_abnormal:
      return text::target_too_large();
    case LoadError::out_of_memory:
      return text::no_memory();
    case LoadError::read_failed:
    case LoadError::none:
      break;
  }
  return text::target_unread(image.last_load_fault());
}

OwnText block_failure(LocateError error) {
  switch (error) {
    case LocateError::no_signature:
      return text::block_without_signature();
    case LocateError::no_end_marker:
      return text::block_without_end_marker();
    case LocateError::layout_mismatch:
      return text::block_misplaced();
    case LocateError::wrong_version:
      return text::block_of_another_version();
    case LocateError::count_abnormal:
    case LocateError::none:
      break;
  }
  return text::block_count_wrong();
}

// Loads the target and checks its block, or says why not, on standard error:
// nothing of it may land in a dump.
std::unique_ptr<LoadedTarget> load(Host& host, OwnVoice& voice, std::string_view path) {
  auto loaded = std::make_unique<LoadedTarget>();
  LoadError error = loaded->image.load(host.files(), path);
  loaded->path = target_shown_path(loaded->image, path);
  loaded->given_path = path;
  tell_leftovers(voice, loaded->image);
  if (error != LoadError::none) {
    std::string said = voice.said(load_failure(loaded->image, error), loaded->path);
    if (error == LoadError::several_candidates) said += candidate_names(voice, loaded->image);
    voice.errors_as_is(said);
    return nullptr;
  }
  LocatedBlock located = loaded->image.locate(host.dialogue().flush_before_fault());
  if (located.error != LocateError::none) {
    if (located.error == LocateError::layout_mismatch) {
      voice.errors_as_is(text::layout_offsets(located));
    }
    voice.to_errors(block_failure(located.error), loaded->path);
    return nullptr;
  }
  loaded->block = located.block;
  return loaded;
}

// The user's texts: their encoding, the canonical-code rule, and the messages
// about them, in tamiro's own voice.
class UserText {
 public:
  UserText(Host& host, OwnVoice& voice)
      : host_(host),
        voice_(voice),
        encoding_(host.shift_jis_texts() ? TextEncoding::shift_jis : TextEncoding::utf8) {}

  // A message to standard error, the user's own text at its mark; without
  // its last newline where the line is to be taken back.
  void tell(const OwnText& message, std::string_view user_text = {}, bool whole_line = true) {
    std::string said = voice_.said(message, user_text);
    if (!whole_line && said.ends_with('\n')) said.pop_back();
    voice_.errors_as_is(said);
  }

  // A message with the first line of a command to copy at its mark, and
  // each further line (PowerShell's, beside cmd.exe's) under it.
  void tell_commands(const OwnText& message, const CommandLines& lines) {
    tell(message, lines.empty() ? std::string() : lines.front());
    for (std::size_t line = 1; line < lines.size(); ++line) voice_.errors_as_is("  " + voice_.shown(lines[line]) + "\n");
  }

  // The block as the user's text.
  std::string dump(const LoadedTarget& target) const {
    return dump_list(list_of(target.block), target.block.capacity(), encoding_, codec_);
  }

  // A text of the user's, checked against the block; where it was read in
  // another encoding than it named, a line says so.
  ParsedList parse(const LoadedTarget& target, std::string_view text, std::string_view name) {
    ParsedList parsed = parse_list(text, list_of(target.block), target.block.capacity(), codec_);
    if (parsed.read_by_check_line) tell(text::read_by_check_line(parsed.read_as), name);
    return parsed;
  }

  // Each problem as NAME:LINE: message, the first few of them, each with its
  // line under it.
  void report(std::string_view name, const ParsedList& parsed, int capacity) {
    const std::vector<ListProblem>& problems = parsed.problems;
    int shown = 0;
    for (const ListProblem& problem : problems) {
      if (shown++ == most_problems_shown) break;
      std::string where = std::string(name) + ":" + (problem.line > 0 ? std::to_string(problem.line) + ":" : "");
      OwnText message = text::list_problem(static_cast<std::size_t>(problem.error), capacity, parsed.read_as);
      voice_.errors_as_is(voice_.diagnostic(where, message));
      if (problem.line > 0) show_line(parsed, problem.line);
    }
    int hidden = static_cast<int>(problems.size()) - most_problems_shown;
    if (hidden > 0) {
      voice_.errors_as_is(voice_.shown(name) + ": " + voice_.said(text::more_problems(hidden)));
    }
  }

 private:
  // The line, indented, within the columns a line of standard error takes.
  void show_line(const ParsedList& parsed, int number) {
    constexpr std::size_t indent = 4;
    std::size_t columns = std::max(host_.error_columns(), indent + 8) - indent;
    // Through the bridge, the line is made Shift_JIS first, as the messages are.
    TextEncoding shown_in = voice_.bridged() ? TextEncoding::shift_jis : encoding_;
    std::string line = shown_line(line_of(parsed.body, number), parsed.encoding, shown_in, codec_, columns);
    if (voice_.bridged()) line = voice_.converted(line);
    voice_.errors_as_is(std::string(indent, ' ') + line + "\n");
  }

  Host& host_;
  OwnVoice& voice_;
  TextEncoding encoding_;
  CharacterCodec codec_;
};

// What the save did, said to the user, and its exit status: 0 saved, 1 not
// saved (after the save's message), 3 saved but not confirmed by the disk or
// without a privilege.
int said_of_save(UserText& user, LoadedTarget& target, SaveError error, int changed) {
  FileFault fault = target.image.last_save_fault();
  bool written = error == SaveError::none || error == SaveError::unconfirmed || error == SaveError::privileges_lost;
  if (written && target.image.last_save_without_lock()) user.tell(text::save_went_on_without_lock(), target.path);
  switch (error) {
    case SaveError::none:
      user.tell(text::list_saved(changed));
      return 0;
    case SaveError::unconfirmed:
      user.tell(text::save_not_confirmed(), target.path);
      return 3;
    case SaveError::privileges_lost:
      user.tell(text::save_lost_privileges(target.image.last_save_lost_privileges()), target.path);
      return 3;
    case SaveError::cannot_open:
      user.tell(text::save_unopened(fault), target.path);
      return 1;
    case SaveError::changed:
      user.tell(text::save_refused_as_changed(), target.path);
      return 1;
    case SaveError::changed_during_save:
      user.tell(text::save_refused_as_changed_during_save(), target.path);
      return 1;
    case SaveError::write_failed:
      break;
  }
  user.tell(text::save_failed(fault), target.path);
  return 1;
}

struct SaveOutcome {
  int status;
  SaveError error;
};

// Stores a valid list and saves it as 'e' does, and says what it saved.
SaveOutcome save_list(Host& host, UserText& user, LoadedTarget& target, const DefinitionList& list) {
  int changed = entries_changed(list_of(target.block), list);
  if (!store_list(target.block, list)) {
    user.tell(text::list_unchanged());
    return {0, SaveError::none};
  }
  SaveError error = target.image.save(host.files());
  return {said_of_save(user, target, error, changed), error};
}

}  // namespace

int run_dump(Host& host, OwnVoice& voice, std::string_view path) {
  std::unique_ptr<LoadedTarget> target = load(host, voice, path);
  if (!target) return 1;
  voice.output_as_is(UserText(host, voice).dump(*target));
  return 0;
}

int run_load(Host& host, OwnVoice& voice, std::string_view file, std::string_view path) {
  std::unique_ptr<LoadedTarget> target = load(host, voice, path);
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

// One --edit, from the dump in the private folder to the save. However it
// ends, a text the user changed is not lost: it is kept, with the editor's
// own files where it left some, or said to be where it still is.
class Edit {
 public:
  // `dumped` is the target's text, which the session's file holds already.
  Edit(Host& host, OwnVoice& voice, LoadedTarget& target, EditSession& session, std::string dumped)
      : host_(host), user_(host, voice), target_(target), session_(session), dumped_(std::move(dumped)) {}

  // The run's status, or the signal that ended it, after what it would have
  // lost is kept (ending_signal()).
  int run() {
    int status = edit_until_done();
    // A signal that came meanwhile (held back by the save, if one ran) ends
    // the run once what would be lost is kept.
    if (session_.ending_signal() != 0 && status != 0) keep_the_work();
    return status;
  }

 private:
  int edit_until_done() {
    for (;;) {
      std::optional<std::string> edited = edit_once();
      if (session_.ending_signal() != 0) return 1;
      if (!edited) return status_;
      if (edited->size() > most_text_bytes) {
        user_.tell(text::text_too_large(), text_name());
        return keep_and_end(2);
      }
      ParsedList parsed = user_.parse(target_, *edited, text_name());
      if (parsed.problems.empty()) return save(parsed.list);
      user_.report(text_name(), parsed, target_.block.capacity());
      if (!ask(text::edit_again())) return keep_and_end(2);
    }
  }

  // What the editor left that is the user's work, kept once: the whole
  // folder where the editor left its own files in it (a swap file holds
  // what was never saved), else the text where it differs from the dump.
  // Where no folder takes it, the private folder stays, and the user is
  // told where.
  void keep_the_work() {
    if (kept_) return;
    kept_ = true;
    std::vector<std::string> folders = kept_text_folders(host_);
    if (session_.holds_more_than_the_text()) {
      if (std::optional<std::string> folder = session_.keep_folder(folders)) {
        user_.tell(text::folder_kept(), *folder);
        user_.tell_commands(text::save_the_text_with(), load_commands(*folder + "/kx.txt"));
        return;
      }
      return leave_in_place();
    }
    std::optional<std::string> text = session_.read();
    if (!text || *text == dumped_) return;
    if (std::optional<std::string> kept = session_.keep(folders)) {
      user_.tell(text::text_kept(), *kept);
      user_.tell_commands(text::save_it_with(), load_commands(*kept));
      return;
    }
    leave_in_place();
  }

  // The command that saves a kept text into this target, for the user to
  // copy and run where tamiro was run. Beyond ASCII, the characters of a
  // UTF-8 locale show as themselves in tamiro's own texts.
  CommandLines load_commands(std::string_view path) const {
    const std::string& target = target_.given_path;
    if (host_.conventions().cmd_words) return windows_load(path, target);
    return posix_load(path, target, host_.shift_jis_texts() ? ShownBytes::ascii : ShownBytes::utf8);
  }

  void leave_in_place() {
    session_.leave_in_place();
    user_.tell(text::text_not_kept(), session_.text_path());
  }

  // Runs the editor once: the text it left, or empty with status_ set.
  std::optional<std::string> edit_once() {
    std::optional<EditorCommand> editor = choose_editor(host_);
    if (!editor) return end(1, text::no_editor());
    editor_name_ = editor->command;
    // `:` is git's editor that changes nothing.
    if (editor_name_ == ":") return end(0, text::list_unchanged());
    // At a terminal the line goes once the editor is back, as git's does.
    bool at_terminal = host_.console().errors_at_terminal();
    user_.tell(text::editor_waiting(), editor_name_, !at_terminal);
    host_.console().flush();
    auto started = std::chrono::steady_clock::now();
    EditorEnd ran = session_.run_editor(*editor);
    if (at_terminal) host_.console().errors_as_is("\r\x1b[K");
    if (ran.way == EditorEnd::Way::not_started) {
      // A shell says 126 or 127 for a command it could not run, also one
      // that the editor ran after it changed the text: then it ran.
      if (ran.status != 0 && text_changed()) {
        user_.tell(text::editor_failed(ran.status), editor_name_);
        keep_the_work();
        return end(1);
      }
      user_.tell(text::editor_not_started(ran.reason), editor_name_);
      // The folder the text is in is the one to change (TEMP on Windows).
      if (ran.reason == FileFault::percent_in_path) user_.tell(text::text_is_at(), session_.text_path());
      return end(1);
    }
    if (ran.way == EditorEnd::Way::still_running) {
      user_.tell(text::editor_still_running(ran.process), editor_name_);
      session_.leave_in_place();
      kept_ = true;
      user_.tell(text::folder_left(), folder_of(session_.text_path()));
      user_.tell_commands(text::save_the_text_with(), load_commands(session_.text_path()));
      return end(1);
    }
    std::optional<std::string> edited = session_.read();
    if (!edited && !session_.text_is_a_file()) {
      user_.tell(text::text_not_a_file(), text_name());
      keep_the_work();
      return end(1);
    }
    if (ran.status != 0 || !edited) {
      if (ran.status == 0) {
        user_.tell(text::text_gone(), text_name());
      } else {
        user_.tell(text::editor_failed(ran.status), editor_name_);
      }
      keep_the_work();
      return end(1);
    }
    if (*edited == dumped_ && std::chrono::steady_clock::now() - started < std::chrono::seconds(1)) {
      // A GUI editor that hands the file to a running instance, or code
      // without --wait, returns before the user has even seen the text.
      // Whatever the answer, the text is read again: an N after the
      // editor saved a change keeps that change.
      bool saved = ask(text::quick_return());
      if (session_.ending_signal() != 0) return end(1);
      edited = session_.read();
      if (!edited) return end(1);
      if (!saved) {
        if (*edited == dumped_) return end(0, text::list_unchanged());
        keep_the_work();
        return end(0);
      }
    }
    if (*edited == dumped_) return end(0, text::list_unchanged());
    if (!has_entries(*edited)) return end(0, text::text_emptied());
    return edited;
  }

  bool text_changed() {
    std::optional<std::string> text = session_.read();
    return text && *text != dumped_;
  }

  static std::string folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(0, slash);
  }

  int save(const DefinitionList& list) {
    SaveOutcome saved = save_list(host_, user_, target_, list);
    // The user's changes must not go with the folder, unless the file holds
    // them already: a privilege lost in a rewrite in place costs no byte,
    // and loading the text again would change nothing.
    if (saved.status == 0 || saved.error == SaveError::privileges_lost) return saved.status;
    return keep_and_end(saved.status);
  }

  int keep_and_end(int status) {
    keep_the_work();
    return status;
  }

  std::nullopt_t end(int status, const std::optional<OwnText>& message = std::nullopt) {
    if (message) user_.tell(*message);
    status_ = status;
    return std::nullopt;
  }

  // A question in tamiro's voice, answered by one key as the dialogue's are;
  // the echo of the answer is plain ASCII in every encoding. All that waits
  // in the console goes out first, on a terminal or not.
  bool ask(const OwnText& question) {
    user_.tell(question);
    host_.console().flush();
    return host_.dialogue().ask_yes_no();
  }

  // The name the problems are reported under: the editor's text.
  static std::string_view text_name() { return "kx.txt"; }

  Host& host_;
  UserText user_;
  LoadedTarget& target_;
  EditSession& session_;
  std::string editor_name_;
  std::string dumped_;
  bool kept_ = false;
  int status_ = 0;
};

}  // namespace

namespace {

// Why a temporary folder is no place for the private folder; empty when it is one.
std::optional<text::FolderRefusal> refusal_of(const std::optional<FolderSafety>& safety) {
  if (!safety) return text::FolderRefusal::missing;
  if (!safety->owned_by_user_or_administrator) return text::FolderRefusal::another_owner;
  if (!safe_for_a_private_folder(*safety)) return text::FolderRefusal::others_may_write;
  if (text_path_too_long(safety->folder, safety->path_limit)) return text::FolderRefusal::path_too_long;
  return std::nullopt;
}

// The private folder, holding the text, in the first temporary folder that
// is safe all the way up and takes both; each one passed over is named, with
// the reason.
std::unique_ptr<EditSession> open_private_folder(Host& host, OwnVoice& voice, std::string_view text) {
  for (const std::string& folder : host.temporary_folders()) {
    std::optional<FolderSafety> safety = host.folder_safety(folder);
    if (std::optional<text::FolderRefusal> refusal = refusal_of(safety)) {
      voice.to_errors(text::folder_passed_over(*refusal), safety ? safety->folder : folder);
      continue;
    }
    FileFault fault = FileFault::failed;
    if (std::unique_ptr<EditSession> session = host.open_edit_session(folder, fault)) {
      fault = session->write(text);
      if (fault == FileFault::none) return session;
    }
    voice.to_errors(text::private_folder_failed(fault), folder);
  }
  voice.to_errors(text::no_private_folder());
  return nullptr;
}

}  // namespace

int run_edit(Host& host, OwnVoice& voice, std::string_view path) {
  std::unique_ptr<LoadedTarget> target = load(host, voice, path);
  if (!target) return 1;
  std::string dumped = UserText(host, voice).dump(*target);
  std::unique_ptr<EditSession> session = open_private_folder(host, voice, dumped);
  if (!session) return 1;
  // The text stays UTF-8 under a locale of another set, as its first line
  // says, so that --load reads it back whatever the editor's locale.
  if (voice.bridged()) voice.to_errors(text::text_for_the_editor_is_utf8());
  int status = Edit(host, voice, *target, *session, std::move(dumped)).run();
  int signal = session->ending_signal();
  session.reset();  // the folder goes before the signal takes its course
  if (signal != 0) host.end_by_signal(signal);
  return status;
}
