// The bridge to a terminal of another character set: iconv between that set
// and UTF-8, our codec between UTF-8 and Shift_JIS. A conversion iconv made
// by substituting a character counts as one that failed.
#include <gtest/gtest.h>

#ifndef _WIN32
#include "host/posix/iconv_transcoder.h"

#include "fixtures/sjis.h"

namespace {

// ASCII//TRANSLIT writes A for Ａ and ? for 樰, returning a count above 0.
TEST(IconvBridge, SubstitutedCharacterDoesNotConvert) {
  std::unique_ptr<Transcoder> bridge = IconvBridge::open("ASCII//TRANSLIT", BridgeDirection::to_terminal);
  if (!bridge) GTEST_SKIP() << "this libc's iconv has no transliteration (musl's has none)";
  EXPECT_EQ(bridge->convert_exactly("AB"), "AB");
  EXPECT_EQ(bridge->convert_exactly(to_sjis("AＡ")), std::nullopt);
  EXPECT_EQ(bridge->convert_exactly(to_sjis("樰")), std::nullopt);
  EXPECT_EQ(bridge->convert_for_display(to_sjis("AＡB")), "A??B") << "the wide mark, which ASCII lacks, as ??";
}

class EucJpBridge : public testing::Test {
 protected:
  void SetUp() override {
    if (!to_terminal_ || !from_terminal_) GTEST_SKIP() << "this libc's iconv has no EUC-JP";
    if (!to_terminal_->convert_exactly(to_sjis("樰"))) {
      GTEST_SKIP() << "this libc's EUC-JP has no JIS X 0212 (musl's has none)";
    }
  }
  std::unique_ptr<Transcoder> to_terminal_ = IconvBridge::open("EUC-JP", BridgeDirection::to_terminal);
  std::unique_ptr<Transcoder> from_terminal_ = IconvBridge::open("EUC-JP", BridgeDirection::from_terminal);
};

// Any code of a character shows as that character: ED D1 and FA ED are both
// 樰, which EUC-JP holds in JIS X 0212 (8F C4 FD).
TEST_F(EucJpBridge, EveryCodeOfACharacterIsShown) {
  EXPECT_EQ(to_terminal_->convert_exactly("\xFA\xED\xED\xD1"), "\x8F\xC4\xFD\x8F\xC4\xFD");
  EXPECT_EQ(to_terminal_->convert_for_display("A\x81\x20\x85\x40"), "A? \xA2\xAE") << "? and 〓 in EUC-JP";
}

// ～ ∥ － ￠ ￡ ￢, which glibc's EUC-JP lacks or gives as JIS X 0212 (U+FF5E
// as 8F A2 B7), show as their JIS X 0208 codes, through the code points
// taken on input only for them; so does the echo of what was typed.
TEST_F(EucJpBridge, CharactersTheSetLacksShowThroughTheirOtherCodePoints) {
  const std::string jis0208 = "\xA1\xC1\xA1\xC2\xA1\xDD\xA1\xF1\xA1\xF2\xA2\xCC";
  EXPECT_EQ(to_terminal_->convert_exactly(to_sjis("～∥－￠￡￢")), jis0208);
  EXPECT_EQ(to_terminal_->convert_for_display(to_sjis("A～∥－￠￡￢B")), "A" + jis0208 + "B");
  EXPECT_EQ(to_terminal_->convert_for_display(*from_terminal_->convert_exactly(jis0208)), jis0208);
}

// What EUC-JP's converter gives as U+301C, U+2016, U+00AC is stored as ～ ∥ ￢,
// 樰 as its canonical code, and half-width katakana as one byte.
TEST_F(EucJpBridge, TypedTextBecomesCanonicalShiftJis) {
  EXPECT_EQ(from_terminal_->convert_exactly("\xA1\xC1\xA1\xC2\xA2\xCC\x8F\xC4\xFD\x8E\xB6"),
            "\x81\x60\x81\x61\x81\xCA\xFA\xED\xB6");
  EXPECT_EQ(from_terminal_->convert_exactly("\xA1"), std::nullopt) << "a character cut off";
  EXPECT_EQ(from_terminal_->convert_line("AB\xA1", 80), std::nullopt) << "a line whose end falls inside a character";
  EXPECT_EQ(from_terminal_->convert_exactly("A\xFF" "B"), std::nullopt) << "a byte that is no EUC-JP";
}

}  // namespace

#endif
