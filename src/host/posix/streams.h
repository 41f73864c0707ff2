// The standard streams of a POSIX host.
#pragma once

#include "console/byte_stream.h"

// One standard descriptor, read as standard input or written as an output
// stream: the bytes go through as they are.
// A descriptor that was closed when the program started holds /dev/null
// instead: what is meant for it is lost, never written.
class FdStream final : public ByteSource, public ByteSink {
 public:
  explicit FdStream(int fd, bool closed_at_start = false) : fd_(fd), closed_at_start_(closed_at_start) {}
  long read(std::uint8_t* buffer, std::size_t capacity) override;
  bool ready_within(int milliseconds) override;
  bool write(const std::uint8_t* bytes, std::size_t count) override;
  FileFault fault() const override { return fault_; }

 private:
  int fd_;
  bool closed_at_start_;
  FileFault fault_ = FileFault::none;
};

// True when `fd` is a terminal.
bool is_terminal(int fd);

// What descriptors 0, 1 and 2 were at start, each asked once: a terminal or
// not, and whether it was closed. A closed one is opened on /dev/null before
// any file is, so that no file the program opens (kx.exe for a save) takes a
// standard descriptor's number.
struct StandardStream {
  bool closed_at_start = false;
  bool terminal = false;
};
struct StandardStreams {
  StandardStream input;
  StandardStream output;
  StandardStream errors;
};
StandardStreams look_at_standard_streams();

