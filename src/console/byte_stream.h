// The two ends the console streams are built on. The host provides them for
// the standard streams; tests and the fuzzers provide them in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "target/file_system.h"

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `capacity` bytes. Returns the count, 0 at the end, -1 on error.
  virtual long read(std::uint8_t* buffer, std::size_t capacity) = 0;
  // True when a read would return at once (bytes, end or error) within the time.
  virtual bool ready_within(int milliseconds) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all bytes; false when the host refused part of them.
  virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
  // Why the last refused write was refused, where the host says.
  virtual FileFault fault() const { return FileFault::failed; }
};
