// A file's name as the dialogue shows it: in Shift_JIS, like every byte the
// dialogue writes, with what has no Shift_JIS form as \xHH escapes.
#pragma once

#include <string>
#include <string_view>

class Transcoder;

// `name` is in the user's encoding: UTF-8, converted by `from_utf8`, or
// Shift_JIS itself where `from_utf8` is null. Control bytes are escaped too.
std::string shift_jis_name(std::string_view name, const Transcoder* from_utf8);
