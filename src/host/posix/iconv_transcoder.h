// The bridge to a terminal whose character set is neither UTF-8 nor
// Shift_JIS (EUC-JP, say): iconv converts between that set and UTF-8, and
// our codec between UTF-8 and Shift_JIS. iconv is never asked for Shift_JIS
// itself, so that every host gives the same bytes.
#pragma once

#include <iconv.h>

#include <memory>

#include "console/shift_jis_transcoders.h"
#include "console/transcoder.h"

enum class BridgeDirection { to_terminal, from_terminal };

class IconvBridge final : public Transcoder {
 public:
  // Null when iconv cannot convert between `charset` and UTF-8.
  static std::unique_ptr<Transcoder> open(const char* charset, BridgeDirection direction);
  ~IconvBridge() override;

 private:
  IconvBridge(iconv_t handle, BridgeDirection direction, std::string unmapped_mark)
      : Transcoder("?", std::move(unmapped_mark)), handle_(handle), direction_(direction) {}
  Stop convert_run(std::string_view& text, std::string& out) const override;
  Stop to_terminal(std::string_view& text, std::string& out) const;
  Stop from_terminal(std::string_view& text, std::string& out) const;
  // One piece of text through iconv, whole: false where iconv stopped or
  // substituted a character (a count above 0).
  bool convert_whole(std::string_view piece, std::string& out) const;
  bool convert_code_point(char32_t code_point, std::string& out) const;
  bool convert_shown(int code, char32_t code_point, std::string& out) const;

  iconv_t handle_;
  BridgeDirection direction_;
  // The codec's own conversion for what iconv gave as UTF-8.
  std::unique_ptr<Transcoder> utf8_to_shift_jis_ = open_utf8_to_shift_jis();
};
