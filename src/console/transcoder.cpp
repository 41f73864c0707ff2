#include "console/transcoder.h"

#include <cctype>
#include <cerrno>

namespace {
const iconv_t no_handle = reinterpret_cast<iconv_t>(-1);

bool is_sjis_lead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool is_sjis_trail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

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

std::unique_ptr<Transcoder> Transcoder::open(const char* to, const char* from) {
  iconv_t handle = iconv_open(to, from);
  if (handle == no_handle) return nullptr;
  return std::unique_ptr<Transcoder>(new Transcoder(handle, unmapped_mark_in(to)));
}

Transcoder::~Transcoder() { iconv_close(handle_); }

Transcoder::Stop Transcoder::convert_run(std::string_view& text, std::string& out) const {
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

std::string Transcoder::convert_for_display(std::string_view text) const {
  std::string out;
  while (convert_run(text, out) != Stop::done) {
    bool double_byte = text.size() >= 2 && is_sjis_lead(static_cast<unsigned char>(text[0])) &&
                       is_sjis_trail(static_cast<unsigned char>(text[1]));
    out += double_byte ? unmapped_mark_ : "?";
    text.remove_prefix(double_byte ? 2 : 1);
  }
  return out;
}

std::optional<std::string> Transcoder::convert_exactly(std::string_view text) const {
  std::string out;
  if (convert_run(text, out) != Stop::done) return std::nullopt;
  return out;
}

std::optional<std::string> Transcoder::convert_line(std::string_view text, std::size_t needed) const {
  std::string out;
  Stop stop = convert_run(text, out);
  if (stop == Stop::invalid && out.size() < needed) return std::nullopt;
  return out;
}

bool is_shift_jis_charset(std::string_view name) {
  // Compared in upper case with the separators left out: Shift_JIS,
  // shift-jis and SHIFTJIS are one name.
  std::string folded;
  for (char c : name) {
    if (c != '-' && c != '_') folded.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  static const char* const names[] = {"SHIFTJIS", "SJIS", "CP932", "MS932", "WINDOWS31J", "MSKANJI", "CSSHIFTJIS"};
  for (const char* known : names) {
    if (folded == known) return true;
  }
  return false;
}

bool locale_names_shift_jis(std::string_view locale) {
  std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = locale.substr(dot + 1);
  return is_shift_jis_charset(codeset.substr(0, codeset.find('@')));
}
