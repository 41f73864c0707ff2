// What a host gives the program, and what each part must guarantee. Each
// host is one folder here (posix/, windows/) and is its system calls and
// nothing else: it is the only code that includes a platform header. What
// the calls mean (the save's sequence, the case rule, the editor's choice,
// the locale's variables) is decided above the hosts. A new host writes
// exactly this list.
//
// The standard streams (console/byte_stream.h, console/terminal_keys.h):
//   ByteSource     read(): up to n bytes of standard input, 0 at its end, -1
//                  on error, going on after an interruption; ready_within(ms):
//                  a read would return in time.
//   ByteSink       write(): all of the bytes to standard output or error, or
//                  false (a full stream waited for, a broken pipe false).
//   KeyReader      read_key(): one keystroke without echo, as its Shift_JIS
//                  code (shift_jis::code); only at a terminal or console.
//   KeystrokeMode  enter()/leave(): single keys without echo, and back to
//                  line input; the user's own mode put back on every path,
//                  an ending signal included.
//   Transcoder     convert_run(): as much Shift_JIS as converts to the
//                  terminal's set, or back (console/transcoder.h), only for
//                  a set that is neither UTF-8 nor Shift_JIS: our codec
//                  (console/shift_jis_transcoders.h) takes those. A
//                  converter that substitutes a character has not
//                  converted it. The rules for what does not convert are
//                  written once above it.
// The files (target/file_system.h, where each interface says what it must
// guarantee, once): FileSystem, TargetPlace, TargetFile, FileReader,
// SaveTarget, Sibling, NewFile and EndingHeld; the names a sibling takes
// come from try_sibling_names (target/replacement.h).
// The session (below):
//   Host           the Console over those streams, the FileSystem, the
//                  user's language for the options' messages, the command
//                  line as UTF-8, its conventions, whether the user's texts
//                  are Shift_JIS, an EditSession, the environment's
//                  variables, its own editor and the user's folders, and
//                  what a console window that closes with the program needs
//                  before it goes.
//   EditSession    a private folder for --edit: write and read the text,
//                  run the editor chosen above (edit_session/edit_policy) and
//                  wait, keep the text in the first of the folders given;
//                  removed with all it holds.
//   open_host()    the one factory main() calls.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/usage.h"
#include "edit_rules/folder_walk.h"
#include "target/file_system.h"

// The editor to run: a command the user set in a variable, or the host's own.
struct EditorCommand {
  std::string command;   // as UTF-8 (WTF-8 on Windows)
  std::string variable;  // the variable it came from (VISUAL, EDITOR); empty for the host's own
};

// How a run of the editor ended.
struct EditorEnd {
  enum class Way { exited, not_started, still_running };
  Way way = Way::exited;
  int status = 0;                       // exited: its status, or 128 and the signal that ended it;
                                        // not_started: the shell's status that said so, or 0
  long process = 0;                     // still_running: its process id
  FileFault reason = FileFault::none;   // not_started: why, where the host said
};

// A private folder, only the user's, that holds the text the user edits. It
// goes with all that the editor left in it (swap files, backups), unless it
// was left in place.
class EditSession {
 public:
  virtual ~EditSession() = default;
  // Writes the text the editor opens: LF lines become the host's own (CR LF
  // and a BOM on Windows, for Notepad). FileFault::none once written.
  virtual FileFault write(std::string_view text) = 0;
  // The text, up to one byte past most_text_bytes; empty when it cannot be
  // read, or when something else than a regular file has its name.
  virtual std::optional<std::string> read() = 0;
  // False when something else than a regular file has the text's name (a
  // FIFO, a link, a folder the editor left).
  virtual bool text_is_a_file() = 0;
  // Runs the editor on the file and waits for it, the terminal in the
  // user's own mode and the interrupt keys the editor's alone; `started`
  // runs once the editor has started, before the wait.
  virtual EditorEnd run_users_editor(const EditorCommand& editor, const std::function<void()>& started) = 0;
  // Keeps the whole text, however large, in the first of `folders` that
  // takes it, under a new name of its own: its path, or empty.
  virtual std::optional<std::string> keep(const std::vector<std::string>& folders) = 0;
  // True when the private folder holds more than the text: an editor's swap
  // or backup file, where unsaved edits live.
  virtual bool holds_more_than_the_text() = 0;
  // The names the private folder holds, the text's among them.
  virtual std::vector<std::string> names() = 0;
  // Runs a program with these words, at no terminal and with no input, for
  // what it writes to descriptor 3 (an editor asked for a setting); empty
  // where it cannot or did not answer within a few seconds.
  virtual std::optional<std::string> ask_program(const std::vector<std::string>& words) = 0;
  // Moves all the folder holds into a new folder in the first of `folders`
  // that takes it, by a copy where a rename cannot: its new path, or empty.
  virtual std::optional<std::string> keep_folder(const std::vector<std::string>& folders) = 0;
  // The text's own path, where the editor opens it.
  virtual std::string text_path() const = 0;
  // The folder stays, with all it holds, when the session goes: for a text
  // that could not be kept elsewhere, or an editor that is still running.
  virtual void leave_in_place() = 0;
  // The first signal that would have ended the program while the session
  // lived (the editor got the same, and was waited for a few seconds), or 0.
  virtual int ending_signal() const = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  virtual Console& console() = 0;
  // The host's own files, named relative to the current directory.
  virtual FileSystem& files() = 0;
  // The columns a line of standard error may take: one less than the
  // terminal's width, or 79 when it is no terminal.
  virtual std::size_t error_columns() const = 0;
  // True when the user reads messages in Japanese.
  virtual bool japanese_messages() const = 0;
  // The arguments after the program's name, as UTF-8 (WTF-8 where the
  // command line is UTF-16, so that no name is lost on the way).
  virtual std::vector<std::string> arguments(int argc, char** argv) const = 0;
  // How the command line and the usage go on this host.
  virtual Conventions conventions() const = 0;
  // True when the user's texts are Shift_JIS (a locale that names it); else
  // they are UTF-8.
  virtual bool shift_jis_texts() const = 0;
  // The terminal's character set where the host has no converter between it
  // and UTF-8, so that the dialogue cannot show or read it; else empty.
  virtual std::string unconverted_terminal_charset() const = 0;
  // The terminal's character set where it holds no Japanese at all (Latin-1,
  // say), so that the dialogue would show only question marks; else empty.
  virtual std::string terminal_charset_without_japanese() const { return {}; }
  // For tamiro's own texts outside the dialogue, where the user's character
  // set is neither Shift_JIS nor UTF-8 (which our codec serves): the
  // converter from Shift_JIS to it, or null where the host has none. No
  // value where the set is one of those two.
  virtual std::optional<std::unique_ptr<Transcoder>> open_own_text_bridge() const = 0;
  // A private folder for --edit, made in `parent`; null when none can be
  // made there, with `fault` telling why.
  virtual std::unique_ptr<EditSession> open_edit_session(const std::string& parent, FileFault& fault) = 0;
  // The folders where a private folder may be made, in the order to try
  // them ($TMPDIR, then /tmp; %TEMP%), and what tells whether one is safe.
  virtual std::vector<std::string> temporary_folders() const = 0;
  virtual std::optional<FolderSafety> folder_safety(const std::string& folder) const = 0;
  // A variable of the user's environment, as UTF-8 (WTF-8 on Windows);
  // empty when it is not set or empty.
  virtual std::string variable(std::string_view name) const = 0;
  // The host's own editor (vi, Notepad); empty where it cannot run now (vi
  // without a terminal).
  virtual std::optional<std::string> own_editor() const = 0;
  // The user's own folder, where it is known.
  virtual std::string home_folder() const = 0;
  // The path as an absolute one from the current folder (the current folder
  // itself for an empty path), links left as they are: what a command the
  // user copies into another folder must name.
  virtual std::string absolute_path(std::string_view path) const = 0;
  // Ends the program by `signal`, as if it had never been caught, once
  // what the console holds is written out.
  [[noreturn]] virtual void end_by_signal(int signal) = 0;
  // For the modes that save: output to a reader that is gone counts as
  // lost (status 3) rather than ending the program, so that a finished save
  // is reported as done. Filters (--dump) keep the usual end.
  virtual void keep_running_on_broken_pipes() = 0;
  // The run's last step, after the final flush: where the console window
  // closes with the program (started from Explorer), it shows one line and
  // waits for a key, so that the last messages can be read.
  virtual void before_closing() = 0;

  Dialogue& dialogue() { return console().dialogue(); }
};

// The host of this platform; its console flushes both output streams when it goes.
std::unique_ptr<Host> open_host();
