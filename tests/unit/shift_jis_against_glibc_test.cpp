// The codec against glibc's CP932 over every single byte, every double-byte
// code and every code point: they differ only where this table says.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <iconv.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "shift_jis/codec.h"

namespace {

const iconv_t no_handle = reinterpret_cast<iconv_t>(-1);

std::string hex(unsigned value) {
  char text[12];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Iconv() {
    if (handle_ != no_handle) iconv_close(handle_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool opened() const { return handle_ != no_handle; }

  // The whole of `in`, converted without substitution; none otherwise.
  std::optional<std::string> convert(std::string in) const {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* in_next = in.data();
    std::size_t in_left = in.size();
    char* out_next = out;
    std::size_t out_left = sizeof out;
    std::size_t result = iconv(handle_, &in_next, &in_left, &out_next, &out_left);
    if (result != 0 || in_left != 0) return std::nullopt;
    return std::string(out, out_next);
  }

 private:
  iconv_t handle_;
};

std::optional<char32_t> glibc_decode(const Iconv& decoder, int code) {
  char bytes[2];
  std::optional<std::string> utf32 = decoder.convert(std::string(bytes, shift_jis::put(code, bytes)));
  if (!utf32 || utf32->size() != 4) return std::nullopt;
  char32_t code_point = 0;
  for (int at = 3; at >= 0; --at) code_point = code_point << 8 | static_cast<unsigned char>((*utf32)[at]);
  return code_point;
}

std::optional<int> glibc_encode(const Iconv& encoder, char32_t code_point) {
  std::string utf32;
  for (int at = 0; at < 4; ++at) utf32 += static_cast<char>(code_point >> (8 * at) & 0xFF);
  std::optional<std::string> sjis = encoder.convert(utf32);
  if (!sjis || sjis->empty() || sjis->size() > 2) return std::nullopt;
  int code = 0;
  for (char byte : *sjis) code = code << 8 | static_cast<unsigned char>(byte);
  return code;
}

class AgainstGlibc : public testing::Test {
 protected:
  void SetUp() override {
    if (!decoder_.opened() || !encoder_.opened()) GTEST_SKIP() << "this libc's iconv has no CP932";
  }
  Iconv decoder_{"UTF-32LE", "CP932"};
  Iconv encoder_{"CP932", "UTF-32LE"};
};

// glibc decodes every code as we do: the same characters for the codes that
// have one (the NEC and IBM duplicates and the user-defined area among
// them), and none for the gap bytes and the codes without a character.
TEST_F(AgainstGlibc, DecodesEverySingleByteAndDoubleByteCodeAlike) {
  std::vector<std::string> differences;
  int compared = 0;
  for (int code = 0; code <= 0xFFFF; ++code) {
    if (code > 0xFF && !shift_jis::is_lead(shift_jis::lead_of(code))) continue;
    ++compared;
    std::optional<char32_t> ours = shift_jis::decode(code);
    std::optional<char32_t> glibc = glibc_decode(decoder_, code);
    if (ours == glibc) continue;
    differences.push_back(hex(static_cast<unsigned>(code)) + ": ours " + (ours ? hex(*ours) : "none") + ", glibc " +
                          (glibc ? hex(*glibc) : "none"));
  }
  EXPECT_EQ(compared, 256 + 60 * 256);
  EXPECT_EQ(differences, std::vector<std::string>{});
}

// glibc encodes every code point as we do: the canonical code for each
// character that has two or three, and the input-only characters (the yen
// sign and the overline to 5C and 7E among them) alike. The tag characters
// U+E0000 to U+E007F, which glibc drops without a word, count as none here,
// as the codec refuses them.
TEST_F(AgainstGlibc, EncodesEveryCodePointAlike) {
  std::vector<std::string> unexpected;
  for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
    std::optional<int> ours = shift_jis::encode(code_point);
    std::optional<int> glibc = glibc_encode(encoder_, code_point);
    if (ours == glibc) continue;
    unexpected.push_back("U+" + hex(code_point) + ": ours " + (ours ? hex(static_cast<unsigned>(*ours)) : "none") +
                         ", glibc " + (glibc ? hex(static_cast<unsigned>(*glibc)) : "none"));
  }
  EXPECT_EQ(unexpected, std::vector<std::string>{});
}

}  // namespace

#else

TEST(AgainstGlibc, DecodesEverySingleByteAndDoubleByteCodeAlike) {
  GTEST_SKIP() << "glibc's iconv is a POSIX host's; Windows has no CP932 converter of glibc's";
}

#endif
