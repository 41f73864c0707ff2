// How many entries a new list changes against the one the block holds: the
// count the save reports.
#pragma once

#include "list_text/list.h"

// The entries that differ: the nickname, and the definitions that one list
// has and the other has not, a changed one counted once (a removal moves the
// rest up, and they are no change). Definitions only put in another order
// count by the slots that changed. Linear in the lengths of the lists.
int entries_changed(const DefinitionList& before, const DefinitionList& after);
