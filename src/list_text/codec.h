// One character between Shift_JIS and UTF-8, by the one rule both hosts
// share: a character has a form in the other set only when it converts
// there and back to itself. glibc's CP932 and Windows' code page 932 differ
// for a few characters (U+00A5, U+203E, U+301C and others) and for the NEC
// and IBM duplicates; the round trip leaves each host the same answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class Transcoder;

class CharacterCodec {
 public:
  virtual ~CharacterCodec() = default;
  // The UTF-8 form of one Shift_JIS character, when it has one.
  virtual std::optional<std::string> to_utf8(std::string_view sjis) const = 0;
  // The Shift_JIS form of one UTF-8 character, when it has one.
  virtual std::optional<std::string> to_shift_jis(std::string_view utf8) const = 0;
};

// The rule over a host's two transcoders.
class RoundTripCodec final : public CharacterCodec {
 public:
  RoundTripCodec(const Transcoder& shift_jis_to_utf8, const Transcoder& utf8_to_shift_jis)
      : to_utf8_(shift_jis_to_utf8), to_shift_jis_(utf8_to_shift_jis) {}
  std::optional<std::string> to_utf8(std::string_view sjis) const override;
  std::optional<std::string> to_shift_jis(std::string_view utf8) const override;

 private:
  const Transcoder& to_utf8_;
  const Transcoder& to_shift_jis_;
};
