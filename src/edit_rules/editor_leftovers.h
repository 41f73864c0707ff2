// What the common editors leave of a text that was typed and never saved,
// and where: beside the text (vim's swap file, nano's and emacs's saves of
// the buffer) or, for vim and neovim, in a swap folder of their own that
// the editor itself is asked for. The rules only: the host runs the
// question and looks at the files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class EditorFamily { vim, neovim, other };

// The family of the program the editor's command runs (its name alone).
EditorFamily editor_family(std::string_view program);

// What a file beside the text is: vim's swap (.kx.txt.swp and its kin, read
// back with `vim -r`), a copy of the buffer as plain text (nano's
// kx.txt.save, emacs's #kx.txt#), or neither (kx.txt~ is the dump's backup).
enum class LeftoverKind { none, swap, plain_text };
LeftoverKind leftover_kind(std::string_view name, std::string_view text_name);

// The words that ask the editor for its swap folders ('directory', under
// the user's own settings), written to descriptor 3; it keeps no swap,
// history or state of its own for the question. Empty for other editors.
std::vector<std::string> swap_folders_question(EditorFamily family, const std::string& program);

// The paths where the editor keeps a swap of the text, from its 'directory'
// value: each folder but the text's own, each name of the swap's kin. An
// entry ending in // takes the whole path, its slashes as %.
std::vector<std::string> swap_paths(std::string_view directory, std::string_view text_path, std::string_view home);
