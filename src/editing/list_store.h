// The block read as a list, and a list stored into the block with the same
// stores the dialogue makes: each text with its NUL, the bytes behind it and
// the slots past the count left as they were, and a text that equals what
// the field holds not written at all.
#pragma once

#include "list_text/list.h"
#include "target/config_block.h"

DefinitionList list_of(const ConfigBlock& block);

// The list must fit the block (checked by the list's parser). True when any
// byte of the block changed.
bool store_list(ConfigBlock& block, const DefinitionList& list);
