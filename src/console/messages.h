// The program's own texts, as Shift_JIS bytes. They are defined in
// messages.cpp, which holds them as readable UTF-8 literals and is compiled
// with a Shift_JIS execution character set.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "target/file_system.h"

namespace text {

// Banner, printed line by line up to the empty one.
extern const char* const banner[];

extern const char command_prompt[];
extern const char input_error[];
extern const char command_cancelled[];
extern const char blank_line[];
extern const char* const help[];

extern const char yes_echo[];
extern const char no_echo[];
extern const char confirm[];
extern const char quit_notice[];
extern const char write_back_notice[];

// Loading the target.
extern const char target_open_failed[];
extern const char target_size_abnormal[];
extern const char out_of_memory[];
extern const char target_read_failed[];

// Saving the target.
extern const char save_open_failed[];
extern const char save_write_failed[];
extern const char target_changed[];
extern const char target_changed_hint[];
// The file holds the new bytes, but the disk did not confirm them.
extern const char save_unconfirmed[];
// The line after a save's message that says why, where the host said;
// null where there is nothing to add.
const char* save_reason(FileFault fault);

// Locating the block.
extern const char no_signature[];
extern const char no_end_marker[];
// "\n\t%x\t%x\n": where the end marker was found and where it belongs.
std::string layout_offsets(unsigned found, unsigned expected);
extern const char layout_internal[];
extern const char layout_exepack[];
extern const char version_wrong[];
extern const char version_hint[];
extern const char count_abnormal[];

// Listing and editing.
extern const char invalid_number[];
std::string capacity_line(int capacity);
std::string count_line(int count);
extern const char conference_prompt[];
std::string conference_too_long(int most);
extern const char file_prompt[];
std::string file_too_long(int most);
extern const char definition_confirm[];
std::string definition_conference(std::string_view name);
std::string definition_file(std::string_view name);
extern const char yes_no_prompt[];
extern const char list_full[];
extern const char list_full_hint[];
extern const char delete_heading[];
extern const char delete_trailer[];

// Nickname.
extern const char nickname_prompt[];
extern const char nickname_limit_prompt[];
extern const char nickname_too_long[];
std::string nickname_confirm(std::string_view nickname);

// The usage that --help prints, line by line up to the empty one, then the
// line that says where to read more: the manual page, or on Windows the
// README beside the program.
extern const char* const usage_english_head[];
extern const char* const usage_english_place_posix[];
extern const char* const usage_english_place_windows[];
extern const char* const usage_english_commands[];
extern const char* const usage_english_text_posix[];
extern const char* const usage_english_text_windows[];
extern const char* const usage_english_status[];
extern const char usage_english_manual[];
extern const char usage_english_readme[];
extern const char* const usage_japanese_head[];
extern const char* const usage_japanese_place_posix[];
extern const char* const usage_japanese_place_windows[];
extern const char* const usage_japanese_commands[];
extern const char* const usage_japanese_text_posix[];
extern const char* const usage_japanese_text_windows[];
extern const char* const usage_japanese_status[];
extern const char usage_japanese_manual[];
extern const char usage_japanese_readme[];

// A command line that asks for nothing tamiro does, in --help's language.
std::string unknown_option(std::string_view option, bool japanese);
extern const char option_after_path_english[];
extern const char option_after_path_japanese[];
extern const char second_path_english[];
extern const char second_path_japanese[];
extern const char two_requests_english[];
extern const char two_requests_japanese[];
extern const char no_file_english[];
extern const char no_file_japanese[];
extern const char dash_path_english[];
extern const char dash_path_japanese[];

// The run did its work, but some of its output was lost (status 3).
extern const char output_lost_english[];
extern const char output_lost_japanese[];

// Where a message of the list modes holds the user's own text (a file's
// name, a path, the editor's command), which is in the user's encoding and
// is put in after the message is converted to it.
inline constexpr char user_text_mark = '\x01';

// The list modes, in --help's language: each problem of a list text, in
// the order of ListError; the count past the ones shown; a file that cannot
// be read (its name at the mark); a list that changes nothing.
inline constexpr std::size_t list_problem_count = 19;
extern const char* const list_problems_english[list_problem_count];
extern const char* const list_problems_japanese[list_problem_count];
std::string more_problems(int count, bool japanese);
// With the reason, where the host gave one that a user can act on.
std::string unreadable_file(FileFault fault, bool japanese);
const char* text_too_large(bool japanese);
extern const char list_unchanged_english[];
extern const char list_unchanged_japanese[];

// --edit; the editor's command, or the kept text's path, at the mark.
const char* editor_waiting(bool japanese);
// The editor's own status, or 128 and the signal that ended it.
std::string editor_failed(int status, bool japanese);
const char* editor_not_started(bool japanese);
extern const char no_editor_english[];
extern const char no_editor_japanese[];
extern const char no_private_folder_english[];
extern const char no_private_folder_japanese[];
extern const char text_emptied_english[];
extern const char text_emptied_japanese[];
extern const char quick_return_english[];
extern const char quick_return_japanese[];
extern const char edit_again_english[];
extern const char edit_again_japanese[];
const char* text_kept(bool japanese);
const char* text_not_a_file(bool japanese);
const char* folder_kept(bool japanese);
// A finished --edit: how many entries (the nickname, the definitions) it changed.
std::string edit_saved(int changed, bool japanese);

// After the load's open failure, when several names differ only in case:
// this heading, then the names, each after a space, and a newline.
extern const char several_candidates_heading[];
// Where the console closes with the program: the last line, before one key.
extern const char key_to_close[];

// A script of standard input saved as UTF-8 with a BOM.
extern const char script_has_bom[];

// Terminal input that Shift_JIS cannot hold.
extern const char not_in_shift_jis[];

}  // namespace text
