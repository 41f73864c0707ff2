#include "host/windows/streams.h"

#include <algorithm>
#include <string_view>

#include "console/input_stream.h"
#include "host/console_pieces.h"
#include "host/windows/error_classifier.h"
#include "shift_jis/codec.h"

namespace {

constexpr int no_answer = 0;

bool write_all(HANDLE handle, const char* bytes, std::size_t count) {
  while (count > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0) return false;
    bytes += written;
    count -= written;
  }
  return true;
}

// A text stream writes each newline as CR LF.
std::string with_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A character's canonical Shift_JIS code, by our codec as every host has it;
// no_answer when it has none.
int shift_jis_code(wchar_t character) {
  std::optional<int> code = shift_jis::encode(static_cast<char32_t>(character));
  return code ? *code : no_answer;
}

// The next key press, skipping releases and other events; false at an error.
bool next_key_press(HANDLE handle, KEY_EVENT_RECORD& key) {
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(handle, &record, 1, &read) || read == 0) return false;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      key = record.Event.KeyEvent;
      return true;
    }
  }
}

// Keys that only modify others come as presses of their own.
bool is_modifier(WORD virtual_key) {
  return virtual_key == VK_SHIFT || virtual_key == VK_CONTROL || virtual_key == VK_MENU ||
         virtual_key == VK_CAPITAL;
}

}  // namespace

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

long HandleSource::read(std::uint8_t* buffer, std::size_t capacity) {
  DWORD got = 0;
  if (ReadFile(handle_, buffer, static_cast<DWORD>(capacity), &got, nullptr)) return static_cast<long>(got);
  // The writer of a pipe went away: that is its end.
  return pipe_ended(GetLastError()) ? 0 : -1;
}

long ConsoleSource::read(std::uint8_t* buffer, std::size_t capacity) {
  while (pending_.empty()) {
    wchar_t wide[512];
    DWORD got = 0;
    if (!ReadConsoleW(handle_, wide, sizeof wide / sizeof wide[0], &got, nullptr)) return -1;
    if (got == 0) return 0;
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(got), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(got), utf8.data(), length, nullptr, nullptr);
    pending_ = std::move(utf8);
  }
  std::size_t take = std::min(capacity, pending_.size());
  std::copy_n(pending_.data(), take, buffer);
  pending_.erase(0, take);
  return static_cast<long>(take);
}

bool HandleSink::write(const std::uint8_t* bytes, std::size_t count) {
  std::string text = with_crlf({reinterpret_cast<const char*>(bytes), count});
  if (write_all(handle_, text.data(), text.size())) return true;
  fault_ = file_fault_of(GetLastError());
  return false;
}

bool ConsoleSink::write(const std::uint8_t* bytes, std::size_t count) {
  std::wstring wide;
  for (std::size_t at = 0; at + 1 < count; at += 2) {
    wchar_t c = static_cast<wchar_t>(bytes[at] | bytes[at + 1] << 8);
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  for (const wchar_t* at = wide.data(); at < wide.data() + wide.size();) {
    DWORD written = 0;
    auto piece = static_cast<DWORD>(console_piece(std::wstring_view(at, wide.data() + wide.size())));
    if (!WriteConsoleW(handle_, at, piece, &written, nullptr) || written == 0) return false;
    at += written;
  }
  return true;
}

void wait_for_a_key(HANDLE console) {
  FlushConsoleInputBuffer(console);  // keys typed before the question do not answer it
  KEY_EVENT_RECORD key;
  next_key_press(console, key);
}

int ConsoleKeys::read_key() {
  KEY_EVENT_RECORD key;
  do {
    if (!next_key_press(handle_, key)) return InputStream::end_of_input;
  } while (is_modifier(key.wVirtualKeyCode) && key.uChar.UnicodeChar == 0);
  wchar_t character = key.uChar.UnicodeChar;
  if (character == 0) return no_answer;  // a cursor or function key
  if (character >= 0xD800 && character <= 0xDBFF) {
    // A character beyond the first plane comes in two halves; none is Shift_JIS.
    KEY_EVENT_RECORD second;
    next_key_press(handle_, second);
    return no_answer;
  }
  return shift_jis_code(character);
}
