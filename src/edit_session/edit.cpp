#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/list_modes.h"
#include "editor/list_target.h"
#include "edit_rules/editor_leftovers.h"
#include "edit_rules/shell_command.h"
#include "edit_session/edit_policy.h"
#include "edit_session/private_folder.h"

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

// A file the editor left that holds what was typed: in the private folder
// (a name in it) or in a folder of the editor's own (a path).
struct UnsavedText {
  std::string path;
  LeftoverKind kind;
};

// How soon an editor that leaves the text as it was may have returned
// without the user's edit: TAMIRO_EDIT_WAIT seconds, else 5.
std::chrono::seconds launcher_grace(const Host& host) {
  std::string wait = host.variable("TAMIRO_EDIT_WAIT");
  bool digits = !wait.empty() && wait.size() <= 4 && wait.find_first_not_of("0123456789") == std::string::npos;
  return std::chrono::seconds(digits ? std::stoi(wait) : 5);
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
    std::vector<UnsavedText> elsewhere = swaps_in_the_editors_folders();
    keep_the_folder_or_the_text();
    for (const UnsavedText& unsaved : elsewhere) tell_how_to_recover(unsaved);
  }

  void keep_the_folder_or_the_text() {
    std::vector<std::string> folders = kept_text_folders(host_);
    std::optional<std::string> text = session_.read();
    bool changed = text && *text != dumped_;
    if (session_.holds_more_than_the_text()) {
      std::vector<UnsavedText> beside = beside_the_text();
      if (std::optional<std::string> folder = session_.keep_folder(folders)) {
        user_.tell(text::folder_kept(), *folder);
        if (changed || beside.empty()) {
          tell_how_to_write(*folder + "/kx.txt");
        }
        for (UnsavedText& unsaved : beside) {
          unsaved.path = *folder + "/" + unsaved.path;
          tell_how_to_recover(unsaved);
        }
        return;
      }
      return leave_in_place();
    }
    if (!changed) return;
    if (std::optional<std::string> kept = session_.keep(folders)) {
      user_.tell(text::text_kept(), *kept);
      tell_how_to_write(*kept);
      return;
    }
    leave_in_place();
  }

  // The editor's files in the private folder that hold what was typed, by
  // their names in it.
  std::vector<UnsavedText> beside_the_text() {
    std::vector<UnsavedText> found;
    for (const std::string& name : session_.names()) {
      LeftoverKind kind = leftover_kind(name, text_name());
      if (kind != LeftoverKind::none) found.push_back({name, kind});
    }
    return found;
  }

  // vim's or neovim's swap of the text in a folder of the editor's own,
  // asked of the editor itself: a file of the swap's name there that names
  // the text.
  std::vector<UnsavedText> swaps_in_the_editors_folders() {
    std::vector<UnsavedText> found;
    std::optional<EditorCommand> editor = choose_editor(host_);
    if (!editor) return found;
    std::string program = program_word(editor->command);
    std::vector<std::string> question = swap_folders_question(editor_family(program_name(editor->command)), program);
    if (question.empty()) return found;
    std::optional<std::string> directory = session_.ask_program(question);
    if (!directory) return found;
    while (directory->ends_with('\n')) directory->pop_back();
    for (const std::string& path : swap_paths(*directory, session_.text_path(), host_.home_folder())) {
      TextRead swap = host_.files().read_whole_file(path);
      if (swap.text && swap.text->find(session_.text_path()) != std::string::npos) {
        found.push_back({path, LeftoverKind::swap});
      }
    }
    return found;
  }

  // Where the typed text is, and how to save it: a plain copy loads as it
  // is; a swap file is read back by the editor first.
  void tell_how_to_recover(const UnsavedText& unsaved) {
    user_.tell(text::unsaved_text_in(), unsaved.path);
    if (unsaved.kind == LeftoverKind::plain_text) {
      tell_how_to_write(unsaved.path);
      return;
    }
    user_.tell_commands(text::recover_it_with(), swap_recovery(unsaved.path));
    user_.tell_commands(text::then_save_it_with(), load_commands("FILE"));
  }

  // The editor that reads a swap file back: the user's, where it is vim or neovim.
  std::string swap_editor() const {
    std::optional<EditorCommand> editor = choose_editor(host_);
    std::string program = editor ? program_word(editor->command) : std::string();
    bool reads_swaps = editor && editor_family(program_name(editor->command)) != EditorFamily::other;
    return reads_swaps ? program : "vim";
  }

  // The command that saves a kept text into this target, for the user to
  // copy and run in any folder: the target by its absolute path. Beyond
  // ASCII, the characters of a UTF-8 locale show as themselves in tamiro's
  // own texts.
  CommandLines load_commands(std::string_view path) const {
    std::string target = host_.absolute_path(target_.given_path);
    if (host_.conventions().cmd_words) return windows_load(path, target);
    return posix_load(path, target, shown_bytes());
  }

  ShownBytes shown_bytes() const { return host_.shift_jis_texts() ? ShownBytes::ascii : ShownBytes::utf8; }

  // The editor's command that reads a swap file back, for the user's shell.
  CommandLines swap_recovery(const std::string& swap) const {
    std::string program = swap_editor();
    CommandWord words[] = {{CommandWord::Kind::as_is, program},
                           {CommandWord::Kind::as_is, "-r"},
                           {CommandWord::Kind::options_end},
                           {CommandWord::Kind::path, swap}};
    return {posix_line(words, shown_bytes())};
  }

  // The target the text is for, and the command to copy that writes it there.
  void tell_how_to_write(std::string_view text_path) {
    user_.tell(text::write_it_with(), target_.path);
    user_.tell_commands(text::command_to_run(), load_commands(text_path));
  }

  void leave_in_place() {
    session_.leave_in_place();
    user_.tell(text::text_not_kept(), session_.text_path());
    tell_how_to_write(session_.text_path());
  }

  // Runs the editor once: the text it left, or empty with status_ set.
  std::optional<std::string> edit_once() {
    std::optional<EditorCommand> editor = choose_editor(host_);
    if (!editor) return end(1, text::no_editor());
    editor_name_ = editor->command;
    // `:` is git's editor that changes nothing.
    if (editor_name_ == ":") return end(0, text::list_unchanged());
    auto started = std::chrono::steady_clock::now();
    EditorEnd ran = run_and_wait(*editor);
    if (ran.way == EditorEnd::Way::not_started) return not_started(ran);
    if (ran.way == EditorEnd::Way::still_running) return still_running(ran);
    std::optional<std::string> edited = session_.read();
    if (!edited || ran.status != 0) return failed(ran, edited.has_value());
    bool within_grace = std::chrono::steady_clock::now() - started < launcher_grace(host_);
    if (*edited == dumped_ && within_grace) return after_quick_return();
    return checked_for_a_change(*edited);
  }

  // The editor run and waited for, with the line that says so: at a
  // terminal it comes first and goes once the editor is back, as git's does;
  // elsewhere it stays, and comes only once the editor has started.
  EditorEnd run_and_wait(const EditorCommand& editor) {
    bool at_terminal = host_.console().errors_at_terminal();
    auto say_waiting = [&] {
      user_.tell(text::editor_waiting(), editor_name_, !at_terminal);
      host_.console().flush();
    };
    if (at_terminal) say_waiting();
    EditorEnd ran = session_.run_users_editor(editor, at_terminal ? std::function<void()>([] {}) : say_waiting);
    if (at_terminal) host_.console().errors_as_is("\r\x1b[K");
    return ran;
  }

  // A shell says 126 or 127 for a command it could not run, also one that
  // the editor ran after it changed the text: then it ran.
  std::nullopt_t not_started(const EditorEnd& ran) {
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

  std::nullopt_t still_running(const EditorEnd& ran) {
    user_.tell(text::editor_still_running(ran.process), editor_name_);
    session_.leave_in_place();
    kept_ = true;
    user_.tell(text::folder_left(), folder_of(session_.text_path()));
    tell_how_to_write(session_.text_path());
    return end(1);
  }

  // The editor failed, or left no text to read.
  std::nullopt_t failed(const EditorEnd& ran, bool readable) {
    if (!readable && !session_.text_is_a_file()) {
      user_.tell(text::text_not_a_file(), text_name());
    } else if (ran.status == 0) {
      user_.tell(text::text_gone(), text_name());
    } else {
      user_.tell(text::editor_failed(ran.status), editor_name_);
    }
    keep_the_work();
    return end(1);
  }

  // A GUI editor that hands the file to a running instance, or code without
  // --wait, returns before the user has even seen the text; a launcher that
  // starts one may take a few seconds to. Whatever the answer, the text is
  // read again: an N after the editor saved a change keeps that change.
  std::optional<std::string> after_quick_return() {
    bool saved = ask(text::quick_return());
    if (session_.ending_signal() != 0) return end(1);
    std::optional<std::string> edited = session_.read();
    if (!edited) return end(1);
    if (!saved) {
      if (*edited == dumped_) return end(0, text::list_unchanged());
      keep_the_work();
      return end(0);
    }
    return checked_for_a_change(*edited);
  }

  std::optional<std::string> checked_for_a_change(const std::string& edited) {
    if (edited == dumped_) return end(0, text::list_unchanged());
    if (!has_entries(edited)) return end(0, text::text_emptied());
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

int run_edit(Host& host, OwnVoice& voice, std::string_view path) {
  std::unique_ptr<LoadedTarget> target = load_target(host, voice, path);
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
