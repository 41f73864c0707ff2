// The list as text, one entry per line and its fields separated by one tab:
//
//   # tamiro: encoding UTF-8
//   # (what this is, the capacity, the limits, the escapes)
//   nickname	TARO
//   definition	雑談	CHAT.TXT
//
// The first line names the encoding the text is written in. A field's
// characters appear as themselves where they have a form there that converts
// back to the same bytes; every other byte is an escape, so that two
// different fields never look alike. The comments hold no path and no date:
// two dumps of one block are the same text.
#pragma once

#include <string>

#include "list_text/characters.h"
#include "list_text/character_codec.h"
#include "list_text/list.h"

// Lines end in LF; a host whose text streams end them in CR LF does so itself.
std::string dump_list(const DefinitionList& list, int capacity, TextEncoding encoding, const CharacterCodec& codec);

// The field as the dump writes it.
std::string escape_field(const std::string& sjis, TextEncoding encoding, const CharacterCodec& codec);
