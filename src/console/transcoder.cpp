#include "console/transcoder.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

namespace {
const iconv_t no_handle = reinterpret_cast<iconv_t>(-1);

// U+FFFD in the target set when it has one, else a question mark.
std::string replacement_in(const char* charset) {
  iconv_t handle = iconv_open(charset, "UTF-8");
  if (handle == no_handle) return "?";
  char in_bytes[] = "\xEF\xBF\xBD";
  char out_bytes[16];
  char* in = in_bytes;
  char* out = out_bytes;
  std::size_t in_left = 3;
  std::size_t out_left = sizeof out_bytes;
  std::size_t done = iconv(handle, &in, &in_left, &out, &out_left);
  iconv_close(handle);
  if (done == static_cast<std::size_t>(-1) || done != 0) return "?";
  return std::string(out_bytes, out);
}
}  // namespace

std::unique_ptr<Transcoder> Transcoder::open(const char* to, const char* from) {
  iconv_t handle = iconv_open(to, from);
  if (handle == no_handle) return nullptr;
  return std::unique_ptr<Transcoder>(new Transcoder(handle, replacement_in(to)));
}

Transcoder::~Transcoder() { iconv_close(handle_); }

bool Transcoder::convert_run(std::string_view& text, std::string& out) const {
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
    return false;
  }
  // Close any shift state the target set keeps open.
  char chunk[16];
  char* next = chunk;
  std::size_t out_left = sizeof chunk;
  iconv(handle_, nullptr, nullptr, &next, &out_left);
  out.append(chunk, next);
  text = {};
  return true;
}

std::string Transcoder::convert_for_display(std::string_view text) const {
  std::string out;
  while (!convert_run(text, out)) {
    out += replacement_;
    text.remove_prefix(1);
  }
  return out;
}

std::optional<std::string> Transcoder::convert_exactly(std::string_view text) const {
  std::string out;
  if (!convert_run(text, out)) return std::nullopt;
  return out;
}

bool is_shift_jis_charset(std::string_view name) {
  static const char* const names[] = {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932",
                                      "WINDOWS-31J", "MS_KANJI", "CSSHIFTJIS"};
  for (const char* known : names) {
    if (name.size() == std::strlen(known) && strncasecmp(name.data(), known, name.size()) == 0) {
      return true;
    }
  }
  return false;
}
