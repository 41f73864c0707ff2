// Whole-slot moves that keep the definitions packed at the front of the list.
#pragma once

#include "target/config_block.h"

// Moves slots n to count - 1 up by one slot and adds 1 to the count.
// Requires 0 <= n <= count < capacity.
void open_slot(ConfigBlock& block, int n);
// Moves slots n + 1 to count - 1 down by one slot and takes 1 from the count;
// the old last slot keeps its bytes. Requires 0 <= n < count.
void close_slot(ConfigBlock& block, int n);
