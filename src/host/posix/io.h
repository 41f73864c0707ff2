// Reads and writes on POSIX descriptors that go on after interruptions and
// short counts, written once for the streams and the files.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/posix/file_fault.h"
#include "host/posix/stamp.h"
#include "target/file_system.h"

// Calls `call` again for as long as a signal interrupts it.
template <typename Call>
auto retry_interrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || !posix_errors.interrupted(errno)) return result;
  }
}

// Writes all bytes; false when the host refused part of them.
bool write_all(int fd, const std::uint8_t* bytes, std::size_t count);
// As write_all, at a given offset of the file.
bool write_all_at(int fd, const std::uint8_t* bytes, std::size_t count, off_t offset);

// Exactly `count` bytes at `offset`: none, the fault of a read that
// failed, or `failed` where the file ends before them.
FileFault read_exactly_at(int fd, std::uint8_t* buffer, std::size_t count, off_t offset);
// `count` bytes from the start of `name` in `folder`, through a descriptor
// opened afresh, which must be the file `held` (else `taken`): a FUSE mount
// drops its cache of a file at each open, so another program's write shows
// that the held descriptor's cache would hide.
FileFault read_afresh(int folder, const char* name, const FileIdentity& held, std::uint8_t* buffer, std::size_t count);

// All that `fd` reads until its end, up to one byte past most_text_bytes,
// or empty on an error.
std::optional<std::string> read_all(int fd);
// The whole of the file at `path`, up to one byte past most_text_bytes, or
// empty when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);
