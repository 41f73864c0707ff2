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

  // Converts for showing: a byte that does not convert shows as a visible
  // replacement character and the text after it still converts.
  std::string convert_for_display(std::string_view text) const;
  // Converts exactly; empty when any character does not convert.
  std::optional<std::string> convert_exactly(std::string_view text) const;

 private:
  Transcoder(iconv_t handle, std::string replacement)
      : handle_(handle), replacement_(std::move(replacement)) {}
  // Converts as much as converts; returns false at a byte that does not,
  // with `text` left at that byte.
  bool convert_run(std::string_view& text, std::string& out) const;

  iconv_t handle_;
  std::string replacement_;
};

// True for the names under which a host knows Shift_JIS.
bool is_shift_jis_charset(std::string_view name);
