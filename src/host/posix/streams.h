// The standard streams of a POSIX host.
#pragma once

#include "console/byte_stream.h"

// One standard descriptor, read as standard input or written as an output
// stream: the bytes go through as they are.
class FdStream final : public ByteSource, public ByteSink {
 public:
  explicit FdStream(int fd) : fd_(fd) {}
  long read(std::uint8_t* buffer, std::size_t capacity) override;
  bool ready_within(int milliseconds) override;
  bool write(const std::uint8_t* bytes, std::size_t count) override;

 private:
  int fd_;
};

bool is_terminal(int fd);

