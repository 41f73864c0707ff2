// The standard streams of a Windows host: raw bytes through ReadFile and
// WriteFile when redirected, UTF-16 through the console functions when a
// console. The two output streams are text streams: each newline leaves as
// CR LF.
#pragma once

#include <windows.h>

#include <string>

#include "console/byte_stream.h"
#include "console/dialogue.h"

// True for a console handle; NUL and files are not consoles.
bool is_console(HANDLE handle);

class HandleSource final : public ByteSource {
 public:
  explicit HandleSource(HANDLE handle) : handle_(handle) {}
  long read(std::uint8_t* buffer, std::size_t capacity) override;
  bool ready_within(int) override { return true; }  // a read returns at once or at the end

 private:
  HANDLE handle_;
};

// Lines typed at the console, read with its own line editing and handed on
// as UTF-8, which the dialogue converts to Shift_JIS like a terminal's text.
class ConsoleSource final : public ByteSource {
 public:
  explicit ConsoleSource(HANDLE handle) : handle_(handle) {}
  long read(std::uint8_t* buffer, std::size_t capacity) override;
  bool ready_within(int) override { return true; }

 private:
  HANDLE handle_;
  std::string pending_;  // UTF-8 of a line not yet handed out
};

// Bytes to a file or a pipe.
class HandleSink final : public ByteSink {
 public:
  explicit HandleSink(HANDLE handle) : handle_(handle) {}
  bool write(const std::uint8_t* bytes, std::size_t count) override;
  FileFault fault() const override { return fault_; }

 private:
  HANDLE handle_;
  FileFault fault_ = FileFault::none;
};

// UTF-16 text to the console.
class ConsoleSink final : public ByteSink {
 public:
  explicit ConsoleSink(HANDLE handle) : handle_(handle) {}
  bool write(const std::uint8_t* bytes, std::size_t count) override;

 private:
  HANDLE handle_;
};

// A yes/no answer from the console: one key, read as an input event, so it
// needs no Enter and shows nothing. Keys without a character (cursor and
// function keys) and characters Shift_JIS cannot hold answer no.
class ConsoleKeys final : public KeyReader {
 public:
  explicit ConsoleKeys(HANDLE handle) : handle_(handle) {}
  int read_key() override;

 private:
  HANDLE handle_;
};

// Empties the console's input, then waits for one key to go down.
void wait_for_a_key(HANDLE console);
