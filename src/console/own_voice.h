// How tamiro's own texts leave the program: in the user's language, and in
// the user's encoding on every stream, at a terminal or redirected. The
// dialogue's texts are Shift_JIS on a redirected stream; the modes that speak
// with this voice (--help, --version, the usage errors, the list modes) never
// put a Shift_JIS byte among the user's UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/own_text.h"

class Transcoder;

class OwnVoice {
 public:
  // `from_shift_jis` converts to the user's encoding; null where that is
  // Shift_JIS itself. `bridged`: that encoding is neither Shift_JIS nor
  // UTF-8, so the user's own lines go out through the converter too.
  OwnVoice(Console& console, bool japanese, const Transcoder* from_shift_jis, bool bridged = false)
      : console_(console), japanese_(japanese), from_shift_jis_(from_shift_jis), bridged_(bridged) {}

  bool bridged() const { return bridged_; }
  // Shift_JIS text in the user's encoding, one column for each byte.
  std::string converted(std::string_view sjis) const;

  // The text in the user's language and encoding, with the user's own text
  // (in that encoding already) at its mark, as shown() shows it; a line
  // that the user's text would widen past 79 columns is broken around it.
  std::string said(const OwnText& text, std::string_view user_text = {}) const;
  // The user's own text (a name, a path, a command) with what is not valid
  // in the user's encoding, and control characters, as \xHH.
  std::string shown(std::string_view user_text) const;
  // "WHERE: TEXT\n", the text under WHERE where the two do not fit one
  // line; WHERE is the user's own text (FILE:LINE:).
  std::string diagnostic(std::string_view where, const OwnText& text) const;
  void to_errors(const OwnText& text, std::string_view user_text = {}) {
    console_.errors_as_is(said(text, user_text));
  }
  void to_output(const OwnText& text) { console_.output_as_is(said(text)); }
  // Bytes in the user's encoding already: names, lines of the user's text.
  void errors_as_is(std::string_view bytes) { console_.errors_as_is(bytes); }
  void output_as_is(std::string_view bytes) { console_.output_as_is(bytes); }

 private:
  bool in_shift_jis() const { return from_shift_jis_ == nullptr; }

  Console& console_;
  bool japanese_;
  const Transcoder* from_shift_jis_;
  bool bridged_;
};
