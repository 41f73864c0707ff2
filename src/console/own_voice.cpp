#include "console/own_voice.h"

#include <optional>

#include "console/shown_name.h"
#include "console/transcoder.h"

std::string OwnVoice::said(const OwnText& text, std::string_view user_text) const {
  const std::string& sjis = text.in(japanese_);
  std::optional<std::string> converted = from_shift_jis_ ? from_shift_jis_->convert_exactly(sjis) : std::nullopt;
  std::string message = converted ? *converted : sjis;
  std::size_t at = message.find(user_text_mark);
  if (at != std::string::npos) message.replace(at, 1, shown(user_text));
  return message;
}

std::string OwnVoice::shown(std::string_view user_text) const {
  return name_in_its_encoding(user_text, from_shift_jis_ == nullptr);
}
