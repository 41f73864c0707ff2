// Character set conversion between Shift_JIS and a terminal's character set.
// The host supplies the conversion of runs of text; the rules for what does
// not convert are the same everywhere and live here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shift_jis/charset_names.h"

class Transcoder {
 public:
  virtual ~Transcoder() = default;
  Transcoder(const Transcoder&) = delete;
  Transcoder& operator=(const Transcoder&) = delete;

  // Converts Shift_JIS text for showing, one column for each byte: a byte
  // that does not decode shows as "?", and a double-byte code that has no
  // character as the wide mark "〓". The text after either still converts.
  std::string convert_for_display(std::string_view text) const;
  // Converts exactly; empty when any character does not convert.
  std::optional<std::string> convert_exactly(std::string_view text) const;
  // Converts a typed line of which only the first `needed` converted bytes
  // count: a character that does not convert, or a line whose end falls
  // inside a character, makes the line empty only when it lies within those
  // bytes. A reader that keeps four bytes for each needed one cuts a line
  // only past them (no character takes more than three bytes for each of its
  // Shift_JIS bytes), so such a line keeps its too-long message.
  std::optional<std::string> convert_line(std::string_view text, std::size_t needed) const;
  // Shows text at a terminal in one pass, where the transcoder has one: each
  // byte that would act on the terminal (a control but tab and newline) as
  // "?", the rest as convert_for_display shows it, into `out`, which holds
  // `room` bytes. The text is left where it stopped for want of room (at
  // least `shown_room_per_byte` bytes for the next byte). Empty where the
  // transcoder has no such pass.
  static constexpr std::size_t shown_room_per_byte = 3;
  virtual std::optional<std::size_t> show(std::string_view& text, char* out, std::size_t room) const;

 protected:
  enum class Stop { done, invalid, cut_off };

  // The marks "?" and "〓", as the target set writes them.
  Transcoder(std::string undecodable_mark, std::string unmapped_mark)
      : undecodable_mark_(std::move(undecodable_mark)), unmapped_mark_(std::move(unmapped_mark)) {}
  // Converts as much as converts, with `text` left where it stopped: at a
  // character that does not convert, or one cut off by the end of the text.
  virtual Stop convert_run(std::string_view& text, std::string& out) const = 0;
  const std::string& undecodable_mark() const { return undecodable_mark_; }
  const std::string& unmapped_mark() const { return unmapped_mark_; }

 private:
  std::string undecodable_mark_;
  std::string unmapped_mark_;
};

// The codeset of a locale name (language_TERRITORY.codeset@modifier), empty
// when the name gives none.
std::string_view codeset_of(std::string_view locale);
// True when a locale name (language_TERRITORY.codeset@modifier) names a
// Shift_JIS codeset, whether or not the host has that locale.
bool locale_names_shift_jis(std::string_view locale);
// The same for a UTF-8 codeset (C.UTF-8, ja_JP.utf8).
bool locale_names_utf8(std::string_view locale);
