#include "console/own_voice.h"

#include "console/shown_name.h"
#include "console/transcoder.h"

std::string OwnVoice::said(const OwnText& text, std::string_view user_text) const {
  const std::string& sjis = text.in(japanese_);
  // Every text of tamiro's converts; the display's form is only a guard that
  // keeps the stream in one encoding whatever a host's converter lacks.
  std::string message = from_shift_jis_ ? from_shift_jis_->convert_for_display(sjis) : sjis;
  std::string user = shown(user_text);
  for (std::size_t at = message.find(user_text_mark); at != std::string::npos;
       at = message.find(user_text_mark, at + user.size())) {
    message.replace(at, 1, user);
  }
  return message;
}

std::string OwnVoice::shown(std::string_view user_text) const {
  return name_in_its_encoding(user_text, from_shift_jis_ == nullptr);
}
