/*
 * Converts between the block and a DefinitionList, in both directions. Reading copies every text
 * into strings of the list's own, so the list can still be compared after the block is changed.
 * Storing goes field by field and gathers whether anything was written.
 */
#include "editing/list_store.h"

#include <string>

namespace {
// Writes the text unless the field holds it already; true when it wrote.
bool store(TextField field, const std::string& text) {
  if (field.text() == text) return false;
  field.assign(text);
  return true;
}
}  // namespace

DefinitionList list_of(const ConfigBlock& block) {
  DefinitionList list{std::string(block.nickname().text()), {}};
  for (int number = 0; number < block.count(); ++number) {
    SlotView slot = block.slot(number);
    list.definitions.push_back({std::string(slot.conference_name().text()), std::string(slot.file_name().text())});
  }
  return list;
}

bool store_list(ConfigBlock& block, const DefinitionList& list) {
  bool changed = store(block.nickname(), list.nickname);
  auto count = static_cast<std::int16_t>(list.definitions.size());
  if (block.count() != count) {
    block.set_count(count);
    changed = true;
  }
  for (int number = 0; number < count; ++number) {
    Slot slot = block.slot(number);
    const Definition& definition = list.definitions[static_cast<std::size_t>(number)];
    // The store stands left of || so that it runs even when `changed` is already true; swapped,
    // the first change would suppress every later write.
    changed = store(slot.conference_name(), definition.conference_name) || changed;
    changed = store(slot.file_name(), definition.file_name) || changed;
  }
  return changed;
}
