// The block as a list: the nickname and the definitions, each text as the
// Shift_JIS bytes the block holds up to its NUL.
#pragma once

#include <string>
#include <vector>

struct Definition {
  std::string conference_name;
  std::string file_name;
  friend bool operator==(const Definition&, const Definition&) = default;
};

struct DefinitionList {
  std::string nickname;
  std::vector<Definition> definitions;
  friend bool operator==(const DefinitionList&, const DefinitionList&) = default;
};
