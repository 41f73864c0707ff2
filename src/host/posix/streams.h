// The standard streams of a POSIX host.
#pragma once

#include "console/byte_stream.h"

class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  long read(std::uint8_t* buffer, std::size_t capacity) override;
  bool ready_within(int milliseconds) override;

 private:
  int fd_;
};

class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool write(const std::uint8_t* bytes, std::size_t count) override;

 private:
  int fd_;
};

bool is_terminal(int fd);

// True when the user's locale for messages is Japanese.
bool japanese_messages();

// The character set of the user's locale; the C and POSIX locales count as
// UTF-8, as the terminals that run them are. A locale whose name says
// Shift_JIS gives CP932, whether or not the host has it installed.
const char* terminal_charset();
