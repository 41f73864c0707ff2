#include "host/transcoders.h"

#include "host/windows/code_page_transcoder.h"

std::unique_ptr<Transcoder> open_utf8_to_shift_jis() {
  return CodePageTranscoder::open(CodePage::shift_jis, CodePage::utf8);
}
std::unique_ptr<Transcoder> open_shift_jis_to_utf8() {
  return CodePageTranscoder::open(CodePage::utf8, CodePage::shift_jis);
}
