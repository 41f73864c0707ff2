// Conversions through the Windows code pages, one character at a time, so
// that the character that does not convert is found exactly.
#pragma once

#include <memory>

#include "console/transcoder.h"

// Code pages as Windows numbers them; utf16 is the console's own form.
enum class CodePage : unsigned { shift_jis = 932, utf8 = 65001, utf16 = 1200 };

class CodePageTranscoder final : public Transcoder {
 public:
  static std::unique_ptr<Transcoder> open(CodePage to, CodePage from);

 private:
  CodePageTranscoder(CodePage to, CodePage from, std::string undecodable_mark, std::string unmapped_mark)
      : Transcoder(std::move(undecodable_mark), std::move(unmapped_mark)), to_(to), from_(from) {}
  Stop convert_run(std::string_view& text, std::string& out) const override;

  CodePage to_;
  CodePage from_;
};
