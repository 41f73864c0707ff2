#include "host/posix/streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/io.h"

long FdStream::read(std::uint8_t* buffer, std::size_t capacity) {
  ssize_t got = retry_interrupted([&] { return ::read(fd_, buffer, capacity); });
  return got < 0 ? -1 : static_cast<long>(got);
}

bool FdStream::ready_within(int milliseconds) {
  pollfd request{fd_, POLLIN, 0};
  int ready = retry_interrupted([&] { return ::poll(&request, 1, milliseconds); });
  return ready != 0;  // on an error, let the read report it
}

bool FdStream::write(const std::uint8_t* bytes, std::size_t count) { return write_all(fd_, bytes, count); }

bool is_terminal(int fd) { return ::isatty(fd) == 1; }
