#include "console/own_voice.h"

#include "console/fitted_lines.h"
#include "console/shown_name.h"
#include "console/transcoder.h"

std::string OwnVoice::said(const OwnText& text, std::string_view user_text) const {
  const std::string& sjis = text.in(japanese_);
  // Every text of tamiro's converts; the display's form is only a guard that
  // keeps the stream in one encoding whatever a host's converter lacks.
  std::string message = from_shift_jis_ ? from_shift_jis_->convert_for_display(sjis) : sjis;
  // From the last mark back, so that the marks before stay where they are.
  std::string user = shown(user_text);
  for (std::size_t at = message.rfind(user_text_mark); at != std::string::npos;
       at = at == 0 ? std::string::npos : message.rfind(user_text_mark, at - 1)) {
    message.erase(at, 1);
    message = with_name_fitted(message, at, user, in_shift_jis());
  }
  return message;
}

std::string OwnVoice::shown(std::string_view user_text) const {
  return name_in_its_encoding(user_text, in_shift_jis());
}

std::string OwnVoice::diagnostic(std::string_view where, const OwnText& text) const {
  return fitted_diagnostic(shown(where), said(text), in_shift_jis());
}

std::string OwnVoice::converted(std::string_view sjis) const {
  return from_shift_jis_ ? from_shift_jis_->convert_for_display(sjis) : std::string(sjis);
}
