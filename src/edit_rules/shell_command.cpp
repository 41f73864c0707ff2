#include "edit_rules/shell_command.h"

#include <cctype>
#include <optional>

namespace {

constexpr std::string_view blanks = " \t";

bool is_assignment(std::string_view word) {
  std::size_t equals = word.find('=');
  return equals != std::string_view::npos && equals > 0 && word.find_first_of("'\"\\$") == std::string_view::npos &&
         (std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_');
}

// Where the command's own first word starts, past the assignments (a last
// word is taken as the command's, whatever it is); empty where it is blank.
std::optional<std::size_t> command_word_at(std::string_view command) {
  std::size_t at = command.find_first_not_of(blanks);
  while (at != std::string_view::npos) {
    std::size_t end = command.find_first_of(blanks, at);
    std::string_view word = command.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!is_assignment(word) || end == std::string_view::npos) return at;
    at = command.find_first_not_of(blanks, end);
  }
  return std::nullopt;
}

std::string_view word_at(std::string_view command, std::size_t at) {
  std::size_t end = command.find_first_of(blanks, at);
  return command.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

}  // namespace

bool needs_a_shell(std::string_view command) {
  return command.find_first_of("|&;<>()$`\\\"' \t\n*?[#~=%") != std::string_view::npos;
}

bool is_simple_command(std::string_view command) {
  if (command.find_first_of(";&|\n(){}`") != std::string_view::npos) return false;
  std::string_view first = command.substr(0, command.find_first_of(blanks));
  for (std::string_view reserved : {"if", "while", "until", "for", "case", "!", "exec"}) {
    if (first == reserved) return false;
  }
  return true;
}

namespace {

// Where `exec` goes in the command: before its own first word, where it is
// simple and that word is no command of the shell's own, which exec cannot
// find as a program.
std::optional<std::size_t> exec_at(std::string_view command) {
  if (!is_simple_command(command)) return std::nullopt;
  std::optional<std::size_t> at = command_word_at(command);
  if (!at) return std::nullopt;
  std::string_view word = word_at(command, *at);
  for (std::string_view builtin : {":", ".", "command", "eval", "builtin", "cd", "set", "export", "trap", "wait"}) {
    if (word == builtin) return std::nullopt;
  }
  return at;
}

}  // namespace

std::string with_exec(std::string_view command) {
  std::optional<std::size_t> at = exec_at(command);
  if (!at) return std::string(command);
  return std::string(command.substr(0, *at)) + "exec " + std::string(command.substr(*at));
}

std::string program_exec_runs(std::string_view command) {
  std::optional<std::size_t> at = exec_at(command);
  // An assignment before it (PATH=…) may change where the shell finds it.
  if (!at || *at != command.find_first_not_of(blanks)) return {};
  return program_word(command);
}

std::string program_word(std::string_view command) {
  std::optional<std::size_t> at = command_word_at(command);
  if (!at) return {};
  std::string_view word = word_at(command, *at);
  if (word.find_first_of("'\"\\$`*?[~") != std::string_view::npos) return {};
  return std::string(word);
}

std::string program_name(std::string_view command) {
  std::string word = program_word(command);
  return word.substr(word.rfind('/') + 1);
}
