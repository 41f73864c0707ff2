#include "console/transcoder.h"


#include "shift_jis/codec.h"

std::string Transcoder::convert_for_display(std::string_view text) const {
  std::string out;
  while (convert_run(text, out) != Stop::done) {
    bool double_byte = text.size() >= 2 && shift_jis::is_lead(static_cast<unsigned char>(text[0])) &&
                       shift_jis::is_trail(static_cast<unsigned char>(text[1]));
    out += double_byte ? unmapped_mark_ : undecodable_mark_;
    text.remove_prefix(double_byte ? 2 : 1);
  }
  return out;
}

std::optional<std::size_t> Transcoder::show(std::string_view&, char*, std::size_t) const { return std::nullopt; }

std::optional<std::string> Transcoder::convert_exactly(std::string_view text) const {
  std::string out;
  if (convert_run(text, out) != Stop::done) return std::nullopt;
  return out;
}

std::optional<std::string> Transcoder::convert_line(std::string_view text, std::size_t needed) const {
  std::string out;
  Stop stop = convert_run(text, out);
  if (stop != Stop::done && out.size() < needed) return std::nullopt;
  return out;
}

std::string_view codeset_of(std::string_view locale) {
  std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view codeset = locale.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

bool locale_names_shift_jis(std::string_view locale) { return is_shift_jis_charset(codeset_of(locale)); }

bool locale_names_utf8(std::string_view locale) { return is_utf8_charset(codeset_of(locale)); }
