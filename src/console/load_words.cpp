#include "console/load_words.h"

#include <cstddef>
#include <iterator>

#include "console/messages.h"

namespace {

struct LoadRow {
  LoadError error;
  const char* const* dialogue;
  OwnText (*own)(FileFault);
};

// One row for each LoadError, in the enumeration's order; a name that
// differs only in case is an open failure to the dialogue.
constexpr LoadRow load_rows[] = {
    {LoadError::none, nullptr, [](FileFault) { return OwnText{}; }},
    {LoadError::cannot_open, &text::target_open_failed, [](FileFault fault) { return text::target_unopened(fault); }},
    {LoadError::several_candidates, &text::target_open_failed, [](FileFault) { return text::several_candidates(); }},
    {LoadError::size_abnormal, &text::target_size_abnormal, [](FileFault) { return text::target_too_large(); }},
    {LoadError::out_of_memory, &text::out_of_memory, [](FileFault) { return text::no_memory(); }},
    {LoadError::read_failed, &text::target_read_failed, [](FileFault fault) { return text::target_unread(fault); }},
};

struct BlockRow {
  LocateError error;
  bool offsets_first;
  const char* const* dialogue[2];  // the dialogue's lines; null past the last
  OwnText (*own)(const LocatedBlock&);
};

constexpr BlockRow block_rows[] = {
    {LocateError::none, false, {nullptr, nullptr}, [](const LocatedBlock&) { return OwnText{}; }},
    {LocateError::no_signature, false, {&text::no_signature, nullptr},
     [](const LocatedBlock&) { return text::block_without_signature(); }},
    {LocateError::no_end_marker, false, {&text::no_end_marker, nullptr},
     [](const LocatedBlock&) { return text::block_without_end_marker(); }},
    {LocateError::layout_mismatch, true, {&text::layout_internal, &text::layout_exepack},
     [](const LocatedBlock& located) { return text::block_misplaced(located); }},
    {LocateError::wrong_version, false, {&text::version_wrong, &text::version_hint},
     [](const LocatedBlock&) { return text::block_of_another_version(); }},
    {LocateError::count_abnormal, false, {&text::count_abnormal, nullptr},
     [](const LocatedBlock&) { return text::block_count_wrong(); }},
};

template <typename Row, std::size_t count>
constexpr bool in_order(const Row (&rows)[count]) {
  for (std::size_t at = 0; at < count; ++at) {
    if (static_cast<std::size_t>(rows[at].error) != at) return false;
  }
  return true;
}
static_assert(in_order(load_rows) && std::size(load_rows) == static_cast<std::size_t>(LoadError::read_failed) + 1,
              "one row for each LoadError, in order");
static_assert(in_order(block_rows) &&
                  std::size(block_rows) == static_cast<std::size_t>(LocateError::count_abnormal) + 1,
              "one row for each LocateError, in order");

}  // namespace

const char* dialogue_load_message(LoadError error) {
  const char* const* message = load_rows[static_cast<std::size_t>(error)].dialogue;
  return message != nullptr ? *message : "";
}

OwnText own_load_text(LoadError error, FileFault fault) { return load_rows[static_cast<std::size_t>(error)].own(fault); }

BlockLines dialogue_block_lines(LocateError error) {
  const BlockRow& row = block_rows[static_cast<std::size_t>(error)];
  BlockLines said{row.offsets_first, {}};
  for (const char* const* line : row.dialogue) {
    if (line != nullptr) said.lines += *line;
  }
  return said;
}

OwnText own_block_text(const LocatedBlock& located) {
  return block_rows[static_cast<std::size_t>(located.error)].own(located);
}
