// A name as the program shows it. In the dialogue it is Shift_JIS, like every
// byte the dialogue writes; in tamiro's own texts it stays in the user's
// encoding. Either way, what has no form there, and a control character
// (which a terminal would obey), is written as \xHH.
#pragma once

#include <string>
#include <string_view>

class Transcoder;

// `name` is in the user's encoding: UTF-8, converted by `from_utf8`, or
// Shift_JIS itself where `from_utf8` is null. Control bytes are escaped too.
std::string shift_jis_name(std::string_view name, const Transcoder* from_utf8);
// `name` in the user's encoding (Shift_JIS, or else UTF-8), kept in it.
std::string name_in_its_encoding(std::string_view name, bool shift_jis);
