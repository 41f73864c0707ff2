// Conversions through iconv.
#pragma once

#include <iconv.h>

#include <memory>

#include "console/transcoder.h"

class IconvTranscoder final : public Transcoder {
 public:
  // Opens a conversion from one character set to another, as iconv names
  // them; null when the host cannot convert between the two.
  static std::unique_ptr<Transcoder> open(const char* to, const char* from);
  ~IconvTranscoder() override;

 private:
  IconvTranscoder(iconv_t handle, std::string unmapped_mark)
      : Transcoder("?", std::move(unmapped_mark)), handle_(handle) {}
  Stop convert_run(std::string_view& text, std::string& out) const override;

  iconv_t handle_;
};
