// Shift_JIS to and from the Unicode forms that terminals and consoles take,
// by our own codec, so that every host converts alike. Text shown may use
// any of a character's codes; text typed becomes the canonical code.
#pragma once

#include <memory>

#include "console/transcoder.h"

std::unique_ptr<Transcoder> open_shift_jis_to_utf8();
std::unique_ptr<Transcoder> open_utf8_to_shift_jis();
// UTF-16 in little-endian bytes, the Windows console's own form.
std::unique_ptr<Transcoder> open_shift_jis_to_utf16();
// Shift_JIS to a Shift_JIS terminal: the characters as they are, and, as a
// UTF-8 terminal shows them, "?" for a byte that is no character and the
// wide mark 〓 for a double-byte code without one, in the bytes' columns.
std::unique_ptr<Transcoder> open_shift_jis_as_shown();
// Shift_JIS to plain ASCII, for a terminal whose set no converter here
// takes: ASCII as it is, and "?" for each byte of anything else, so that the
// columns stay and no byte of another set reaches that terminal.
std::unique_ptr<Transcoder> open_shift_jis_to_ascii();
