/*
 * Shifts whole slots to open or close a gap at n.
 */
#include "editing/slot_moves.h"

void open_slot(ConfigBlock& block, int n) {
  int count = block.count();
  // With count 5 and n 2, slots 2 to 4 go to 3 to 5.
  block.move_slots(n, n + 1, count - n);
  block.set_count(static_cast<std::int16_t>(count + 1));
}

void close_slot(ConfigBlock& block, int n) {
  int count = block.count() - 1;
  block.set_count(static_cast<std::int16_t>(count));
  block.move_slots(n + 1, n, count - n);
}
