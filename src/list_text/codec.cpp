#include "list_text/codec.h"

#include "console/transcoder.h"

namespace {
// `text` converted by `there`, when `back` gives `text` again.
std::optional<std::string> round_trip(const Transcoder& there, const Transcoder& back, std::string_view text) {
  std::optional<std::string> converted = there.convert_exactly(text);
  if (!converted || converted->empty()) return std::nullopt;
  std::optional<std::string> again = back.convert_exactly(*converted);
  if (!again || *again != text) return std::nullopt;
  return converted;
}
}  // namespace

std::optional<std::string> RoundTripCodec::to_utf8(std::string_view sjis) const {
  return round_trip(to_utf8_, to_shift_jis_, sjis);
}

std::optional<std::string> RoundTripCodec::to_shift_jis(std::string_view utf8) const {
  return round_trip(to_shift_jis_, to_utf8_, utf8);
}
