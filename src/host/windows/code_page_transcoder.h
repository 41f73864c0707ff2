// UTF-8 to the console's UTF-16 through Windows, one character at a time,
// for the list modes' texts. Shift_JIS never goes through a code page: our
// codec converts it (console/shift_jis_transcoders.h).
#pragma once

#include <memory>

#include "console/transcoder.h"

class CodePageTranscoder final : public Transcoder {
 public:
  static std::unique_ptr<Transcoder> open_utf8_to_utf16();

 private:
  CodePageTranscoder() : Transcoder(std::string("?\0", 2), std::string("\x13\x30", 2)) {}
  Stop convert_run(std::string_view& text, std::string& out) const override;
};
