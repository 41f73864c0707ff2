#include "host/posix/iconv_transcoder.h"

#include <cerrno>

namespace {
const iconv_t no_handle = reinterpret_cast<iconv_t>(-1);

// The geta mark U+3013 in the target set, two columns wide; two question
// marks where the set has no such mark.
std::string unmapped_mark_in(const char* charset) {
  iconv_t handle = iconv_open(charset, "UTF-8");
  if (handle == no_handle) return "??";
  char in_bytes[] = "\xE3\x80\x93";
  char out_bytes[16];
  char* in = in_bytes;
  char* out = out_bytes;
  std::size_t in_left = 3;
  std::size_t out_left = sizeof out_bytes;
  std::size_t done = iconv(handle, &in, &in_left, &out, &out_left);
  iconv_close(handle);
  if (done == static_cast<std::size_t>(-1) || done != 0) return "??";
  return std::string(out_bytes, out);
}
}  // namespace

std::unique_ptr<Transcoder> IconvTranscoder::open(const char* to, const char* from) {
  iconv_t handle = iconv_open(to, from);
  if (handle == no_handle) return nullptr;
  return std::unique_ptr<Transcoder>(new IconvTranscoder(handle, unmapped_mark_in(to)));
}

IconvTranscoder::~IconvTranscoder() { iconv_close(handle_); }

Transcoder::Stop IconvTranscoder::convert_run(std::string_view& text, std::string& out) const {
  iconv(handle_, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  for (;;) {
    char chunk[256];
    char* next = chunk;
    std::size_t out_left = sizeof chunk;
    std::size_t result = iconv(handle_, &in, &in_left, &next, &out_left);
    int error = errno;
    out.append(chunk, next);
    if (result != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    text.remove_prefix(text.size() - in_left);
    return error == EINVAL ? Stop::cut_off : Stop::invalid;
  }
  // Close any shift state the target set keeps open.
  char chunk[16];
  char* next = chunk;
  std::size_t out_left = sizeof chunk;
  iconv(handle_, nullptr, nullptr, &next, &out_left);
  out.append(chunk, next);
  text = {};
  return Stop::done;
}
