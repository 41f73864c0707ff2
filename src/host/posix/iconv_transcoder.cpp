#include "host/posix/iconv_transcoder.h"

#include <cerrno>

#include "host/posix/file_fault.h"
#include "shift_jis/codec.h"
#include "shift_jis/utf8.h"

namespace {
const iconv_t no_handle = reinterpret_cast<iconv_t>(-1);
const std::size_t iconv_failed = static_cast<std::size_t>(-1);

// The longest a character of any terminal's set takes, with a shift sequence.
constexpr std::size_t longest_character = 8;

// One piece through iconv: the result iconv gave, the output appended.
std::size_t run_iconv(iconv_t handle, std::string_view& piece, std::string& out) {
  char* in = const_cast<char*>(piece.data());
  std::size_t in_left = piece.size();
  std::size_t result = 0;
  do {
    char chunk[64];
    char* next = chunk;
    std::size_t out_left = sizeof chunk;
    result = iconv(handle, &in, &in_left, &next, &out_left);
    out.append(chunk, next);
  } while (result == iconv_failed && posix_errors.output_full(errno));
  piece.remove_prefix(piece.size() - in_left);
  return result;
}

// The geta mark U+3013 in the terminal's set; two question marks where the
// set has none.
std::string unmapped_mark_in(const char* charset) {
  iconv_t handle = iconv_open(charset, "UTF-8");
  if (handle == no_handle) return "??";
  std::string_view geta = "\xE3\x80\x93";
  std::string out;
  std::size_t result = run_iconv(handle, geta, out);
  iconv_close(handle);
  return result == 0 && geta.empty() ? out : "??";
}
}  // namespace

std::unique_ptr<Transcoder> IconvBridge::open(const char* charset, BridgeDirection direction) {
  bool to = direction == BridgeDirection::to_terminal;
  iconv_t handle = iconv_open(to ? charset : "UTF-8", to ? "UTF-8" : charset);
  if (handle == no_handle) return nullptr;
  return std::unique_ptr<Transcoder>(new IconvBridge(handle, direction, unmapped_mark_in(charset)));
}

IconvBridge::~IconvBridge() { iconv_close(handle_); }

bool IconvBridge::convert_whole(std::string_view piece, std::string& out) const {
  // Into a piece of its own, so that what a failed or substituting
  // conversion wrote is not kept.
  std::string converted;
  if (run_iconv(handle_, piece, converted) != 0 || !piece.empty()) return false;
  out += converted;
  return true;
}

Transcoder::Stop IconvBridge::convert_run(std::string_view& text, std::string& out) const {
  iconv(handle_, nullptr, nullptr, nullptr, nullptr);
  Stop stop = direction_ == BridgeDirection::to_terminal ? to_terminal(text, out) : from_terminal(text, out);
  // Close any shift state the terminal's set keeps open.
  char chunk[16];
  char* next = chunk;
  std::size_t out_left = sizeof chunk;
  iconv(handle_, nullptr, nullptr, &next, &out_left);
  out.append(chunk, next);
  return stop;
}

bool IconvBridge::convert_code_point(char32_t code_point, std::string& out) const {
  char bytes[4];
  return convert_whole(std::string_view(bytes, utf8::encode(code_point, bytes)), out);
}

// One character for the terminal: its own code point, else the one taken on
// input only for its code (U+301C for ～), where the terminal's set has no
// mapping for the first or gives it as a JIS X 0212 code (SS3, 8F, as
// glibc's EUC-JP does U+FF5E), which a JIS X 0208 terminal does not show.
bool IconvBridge::convert_shown(int code, char32_t code_point, std::string& out) const {
  std::string own;
  bool converted = convert_code_point(code_point, own);
  if (converted && !own.starts_with('\x8F')) {
    out += own;
    return true;
  }
  std::optional<char32_t> other = shift_jis::input_only_for(code);
  std::string alternative;
  if (other && convert_code_point(*other, alternative) && !alternative.starts_with('\x8F')) {
    out += alternative;
    return true;
  }
  if (converted) out += own;
  return converted;
}

// Each Shift_JIS character to UTF-8 by the codec, then through iconv.
Transcoder::Stop IconvBridge::to_terminal(std::string_view& text, std::string& out) const {
  while (!text.empty()) {
    shift_jis::Character character = shift_jis::first_character(text);
    if (character.cut_off) return Stop::cut_off;
    std::optional<char32_t> code_point = character.length == 0 ? std::nullopt : shift_jis::decode(character.code);
    if (!code_point || !convert_shown(character.code, *code_point, out)) return Stop::invalid;
    text.remove_prefix(character.length);
  }
  return Stop::done;
}

// The terminal's bytes through iconv to UTF-8, one character at a time (the
// shortest piece iconv takes whole), then each to its canonical code.
Transcoder::Stop IconvBridge::from_terminal(std::string_view& text, std::string& out) const {
  while (!text.empty()) {
    std::string utf8_text;
    std::size_t length = 1;
    for (;; ++length) {
      if (length > text.size()) return Stop::cut_off;
      std::string_view piece = text.substr(0, length);
      std::size_t result = run_iconv(handle_, piece, utf8_text);
      if (result != iconv_failed && piece.empty()) {
        if (result != 0) return Stop::invalid;  // iconv put a substitute in
        break;
      }
      if (!posix_errors.input_cut_short(errno) || length == longest_character) return Stop::invalid;
      utf8_text.clear();
    }
    std::optional<std::string> sjis = utf8_to_shift_jis_->convert_exactly(utf8_text);
    if (!sjis) return Stop::invalid;
    out += *sjis;
    text.remove_prefix(length);
  }
  return Stop::done;
}
