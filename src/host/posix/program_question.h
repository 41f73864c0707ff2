// A program asked a question and answering on descriptor 3 (an editor asked
// for one of its settings): no terminal, no input, its other output dropped.
#pragma once

#include <optional>
#include <string>
#include <vector>

// What the program wrote to descriptor 3 before it ended, within
// `milliseconds`; empty where it could not start or did not end in time
// (it is then killed).
std::optional<std::string> answer_of(const std::vector<std::string>& words, int milliseconds);
