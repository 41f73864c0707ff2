/*
 * Opens both conversions through iconv; the target encoding comes first, the source second.
 */
#include "host/transcoders.h"

#include "host/posix/iconv_transcoder.h"

std::unique_ptr<Transcoder> open_utf8_to_shift_jis() { return IconvTranscoder::open("CP932", "UTF-8"); }
std::unique_ptr<Transcoder> open_shift_jis_to_utf8() { return IconvTranscoder::open("UTF-8", "CP932"); }
