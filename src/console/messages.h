// The program's own texts, as Shift_JIS bytes. They are defined in
// messages.cpp, which holds them as readable UTF-8 literals and is compiled
// with a Shift_JIS execution character set.
#pragma once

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

// Locating the block.
extern const char no_signature[];
extern const char no_end_marker[];
extern const char layout_offsets_format[];
extern const char layout_internal[];
extern const char layout_exepack[];
extern const char version_wrong[];
extern const char version_hint[];
extern const char count_abnormal[];

// Listing and editing.
extern const char invalid_number[];
extern const char capacity_format[];
extern const char count_format[];
extern const char conference_prompt[];
extern const char conference_too_long_format[];
extern const char file_prompt[];
extern const char file_too_long_format[];
extern const char definition_confirm[];
extern const char definition_conference_format[];
extern const char definition_file_format[];
extern const char yes_no_prompt[];
extern const char list_full[];
extern const char list_full_hint[];
extern const char delete_heading[];
extern const char delete_trailer[];

// Nickname.
extern const char nickname_prompt[];
extern const char nickname_limit_prompt[];
extern const char nickname_too_long[];
extern const char nickname_confirm_format[];

// The usage that --help prints, line by line up to the empty one.
extern const char* const usage_english[];
extern const char* const usage_japanese[];

// Terminal input that Shift_JIS cannot hold.
extern const char not_in_shift_jis[];

}  // namespace text
