// The program's texts, as Shift_JIS bytes: the dialogue's, then tamiro's
// own. They are defined in messages.cpp, which holds them as readable UTF-8
// literals that our codec makes Shift_JIS while it is compiled. Each fixed
// text is a pointer to its NUL-terminated bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/own_text.h"
#include "target/file_system.h"
#include "target/locate_block.h"

namespace text {

// Banner, printed line by line up to the empty one.
extern const char* const banner[];

extern const char* const command_prompt;
extern const char* const input_error;
extern const char* const command_cancelled;
extern const char* const blank_line;
extern const char* const help[];

extern const char* const yes_echo;
extern const char* const no_echo;
extern const char* const confirm;
extern const char* const quit_notice;
extern const char* const write_back_notice;

// Loading the target.
extern const char* const target_open_failed;
extern const char* const target_size_abnormal;
extern const char* const out_of_memory;
extern const char* const target_read_failed;

// Saving the target.
extern const char* const save_open_failed;
extern const char* const save_write_failed;
extern const char* const target_changed;
extern const char* const target_changed_hint;
extern const char* const target_changed_during_save;
// After a change during the save that touched only the file's status: a
// retry can work, so the user is not sent away.
extern const char* const retry_hint;
// The file holds the new bytes, but another program's file that took its
// name during the save could not be given it back: the message, then the
// line that names where that file is now.
extern const char* const others_file_moved;
std::string others_file_line(std::string_view shown_path);
// A save that left the old copy beside the target: the message; then
// leftover_removal() with its command.
extern const char* const old_copy_left;
// After a save on a file system without locks.
extern const char* const saved_without_lock;
// The file holds the new bytes, but privileges the write cleared are gone:
// the message, then the line that names them.
extern const char* const saved_privileges_lost;
std::string lost_privileges_line(const LostPrivileges& lost);
// At load, for each file an interrupted save left: its size and time, then
// the line that says how to remove it, ending in the command.
std::string leftover_line(const Leftover& leftover);
std::string leftover_removal(std::string_view shown_command);
// A further line of the same removal (PowerShell's, under cmd.exe's).
std::string leftover_removal_more(std::string_view shown_command);
// What the leftover holds, with its path; empty where its name does not tell.
std::string leftover_holds_line(LeftoverHolds holds, std::string_view shown_path);
// The first line of the commands that put it back as the target, and a further one.
std::string leftover_restore(std::string_view shown_command);
std::string leftover_restore_more(std::string_view shown_command);
// The file holds the new bytes, but the disk did not confirm them.
extern const char* const save_unconfirmed;
// The line after a save's message that says why, where the host said;
// empty where there is nothing to add.
std::string save_reason(FileFault fault);
// After the lock's reason: the process that holds the lock.
std::string lock_holder_line(long process);

// Locating the block.
extern const char* const no_signature;
extern const char* const no_end_marker;
// "\n\t%x\t%x\n": where the end marker was found and where it belongs, the
// latter as a 16-bit value.
std::string layout_offsets(const LocatedBlock& located);
extern const char* const layout_internal;
extern const char* const layout_exepack;
extern const char* const version_wrong;
extern const char* const version_hint;
extern const char* const count_abnormal;

// Listing and editing.
extern const char* const invalid_number;
std::string capacity_line(int capacity);
std::string count_line(int count);
extern const char* const conference_prompt;
std::string conference_too_long(int most);
extern const char* const file_prompt;
std::string file_too_long(int most);
extern const char* const definition_confirm;
std::string definition_conference(std::string_view name);
std::string definition_file(std::string_view name);
extern const char* const yes_no_prompt;
extern const char* const list_full;
extern const char* const list_full_hint;
extern const char* const delete_heading;
extern const char* const delete_trailer;

// Nickname.
extern const char* const nickname_prompt;
extern const char* const nickname_limit_prompt;
extern const char* const nickname_too_long;
std::string nickname_confirm(std::string_view nickname);

// tamiro's own texts, each in both languages; a user's own text (a name, a
// path, a command) goes in at the user_text_mark that some of them hold.
// The usage that --help prints, for the host: its folder word, the list
// text's encoding and the editor differ.
OwnText usage(bool windows);
// After a usage error: the synopsis, and where to read more.
OwnText usage_synopsis();
// A command line that asks for nothing tamiro does; the option at the mark.
// --version's lines, with the version filled in.
std::string version_lines(std::string_view version);
OwnText unknown_option();
// A prefix of several long options, at the mark with what it may stand for.
OwnText ambiguous_option();
// "=value" on an option that takes none; the option at the mark.
OwnText value_not_taken();
OwnText option_after_path();
OwnText second_path();
OwnText two_requests();
OwnText no_file();
OwnText dash_path();

// The run did its work, but some of its output was lost (status 3).
OwnText output_lost(FileFault fault);

// The list modes: each problem of a list text, in the order of ListError,
// the block's capacity or the text's encoding filled in where the problem is
// about it; the count past the ones shown; a file that cannot be read (its
// name at the mark); a list that changes nothing.
inline constexpr std::size_t list_problem_count = 28;
OwnText list_problem(std::size_t index, int capacity, std::string_view encoding);
OwnText more_problems(int count);
// A text read in another encoding than it named, as its check line reads
// right in that one; the text's name at the mark, or "standard input".
OwnText read_by_check_line(std::string_view encoding, bool from_standard_input);
// With the reason, where the host gave one that a user can act on.
OwnText unreadable_file(FileFault fault);
OwnText text_too_large();
OwnText input_too_large();  // the text read from standard input
OwnText list_unchanged();

// The start-up and the save in the list modes, the path at the mark: in
// Japanese the dialogue's own messages, in English lines of tamiro's; each
// with the reason where the host gave one.
OwnText target_unopened(FileFault fault);
// Then a line for each name, the name at the mark, and the way out.
OwnText several_candidates();
OwnText candidate();
OwnText candidates_way_out();
// Where a path cannot choose one of them: all but one renamed or moved away.
OwnText candidates_renamed_way_out();
OwnText target_too_large();
OwnText no_memory();
OwnText target_unread(FileFault fault);
OwnText block_without_signature();
OwnText block_without_end_marker();
// The block ends where its layout says it must not; the two offsets in it.
OwnText block_misplaced(const LocatedBlock& located);
OwnText block_of_another_version();
OwnText block_count_wrong();
OwnText save_unopened(FileFault fault);
OwnText save_refused_as_changed();
OwnText save_refused_as_changed_during_save();
OwnText save_went_on_without_lock();
OwnText save_lost_privileges(const LostPrivileges& lost);
OwnText leftover_found(const Leftover& leftover);  // the command to remove it at the mark
// A leftover whose name tells what it holds: its path at the mark.
OwnText leftover_holding(const Leftover& leftover);
// Its removal, or its return to the target's name: the first command at the mark.
OwnText leftover_removed_with();
OwnText leftover_restored_with();
// Where the text for the editor is: its path at the mark.
OwnText text_is_at();
OwnText save_failed(FileFault fault);
// After a save refused for a lock: the process that holds it.
OwnText save_lock_holder(long process);
// The list modes' forms of others_file_moved (the new place at the mark) and
// old_copy_left (the command at the mark).
OwnText save_moved_others_file();
OwnText save_left_old_copy();
OwnText save_not_confirmed();

// --edit; the editor's command, or the kept text's path, at the marks.
OwnText editor_waiting();
// The editor's own status, or 128 and the signal that ended it.
OwnText editor_failed(int status);
// With the reason, where the host gave one.
OwnText editor_not_started(FileFault fault);
// After the grace period that followed an ending signal; its process id.
OwnText editor_still_running(long process);
OwnText text_gone();
// The text, or the folder, left where the editor had it.
OwnText text_not_kept();
OwnText folder_left();
OwnText no_editor();
OwnText no_private_folder();
// A temporary folder passed over for the private folder, the folder on its
// way that is not safe at the mark; one where the private folder could not
// be made, with the reason.
enum class FolderRefusal { missing, another_owner, others_may_write, path_too_long };
OwnText folder_passed_over(FolderRefusal refusal);
OwnText private_folder_failed(FileFault fault);
OwnText text_emptied();
// Under a locale of another set than UTF-8 and Shift_JIS: what the editor gets.
OwnText text_for_the_editor_is_utf8();
OwnText quick_return();
OwnText edit_again();
// Where the user's text, or its folder with the editor's files, is kept;
// then the target's name, and on a line of its own the command that writes
// the text into it.
OwnText text_kept();
OwnText write_it_with();
OwnText command_to_run();
OwnText text_not_a_file();
OwnText folder_kept();
// A file the editor left that holds what was typed and never saved, at the
// mark; the command that reads back an editor's swap file, then the load
// of the file the user writes it to (FILE).
OwnText unsaved_text_in();
OwnText recover_it_with();
OwnText then_save_it_with();
// A finished --load or --edit: how many entries (the nickname, the
// definitions) it changed.
OwnText list_saved(int changed);

// Every one of tamiro's own texts, with numbers filled in, for the checks
// that each has both languages and fits the width of a terminal.
std::vector<OwnText> every_own_text();

// After the load's open failure, when several names differ only in case:
// this heading, then a line for each name, then the way out.
extern const char* const several_candidates_heading;
std::string candidate_line(std::string_view shown_name);
extern const char* const several_candidates_way_out;
extern const char* const several_candidates_renamed_way_out;

// A line of the dialogue's own: its heading, then the name, which goes to a
// line of its own, indented as the heading is, where the two pass 79 columns.
std::string dialogue_line(std::string_view heading, std::string_view shown_name);
// After a load's or a save's message in the dialogue: the file's name, and
// why, where the host said (else empty).
std::string file_line(std::string_view shown_name);
std::string load_reason(FileFault fault);
// Where the console closes with the program: the last line, before one key.
extern const char* const key_to_close;

// A script of standard input saved as UTF-8 with a BOM.
extern const char* const script_has_bom;

// Terminal input that Shift_JIS cannot hold.
extern const char* const not_in_shift_jis;

// A terminal whose character set no converter of the host takes, before the
// dialogue begins; in ASCII alone, the one part every such set shares.
std::string terminal_unconverted(std::string_view charset);
// Before the dialogue, at a terminal whose character set holds no Japanese:
// one line in English, which any such set shows.
std::string terminal_without_japanese(std::string_view charset);

}  // namespace text
