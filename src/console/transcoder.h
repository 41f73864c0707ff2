// Character set conversion between Shift_JIS and a terminal's character set.
// Only this file and its source know about iconv.
#pragma once

#include <iconv.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Transcoder {
 public:
  // Opens a conversion from one character set to another, as iconv names
  // them; null when the host cannot convert between the two.
  static std::unique_ptr<Transcoder> open(const char* to, const char* from);
  ~Transcoder();
  Transcoder(const Transcoder&) = delete;
  Transcoder& operator=(const Transcoder&) = delete;

  // Converts Shift_JIS text for showing, one column for each byte: a byte
  // that does not decode shows as "?", and a double-byte code that has no
  // character as the wide mark "〓". The text after either still converts.
  std::string convert_for_display(std::string_view text) const;
  // Converts exactly; empty when any character does not convert.
  std::optional<std::string> convert_exactly(std::string_view text) const;
  // Converts a typed line of which only the first `needed` converted bytes
  // count: a character cut off at the end is dropped, and one that does not
  // convert makes the line empty only when it lies within those bytes.
  std::optional<std::string> convert_line(std::string_view text, std::size_t needed) const;

 private:
  enum class Stop { done, invalid, cut_off };

  Transcoder(iconv_t handle, std::string unmapped_mark)
      : handle_(handle), unmapped_mark_(std::move(unmapped_mark)) {}
  // Converts as much as converts, with `text` left where it stopped.
  Stop convert_run(std::string_view& text, std::string& out) const;

  iconv_t handle_;
  std::string unmapped_mark_;  // "〓" in the target set
};

// True for the names under which a host knows Shift_JIS.
bool is_shift_jis_charset(std::string_view name);
// True when a locale name (language_TERRITORY.codeset@modifier) names a
// Shift_JIS codeset, whether or not the host has that locale.
bool locale_names_shift_jis(std::string_view locale);
