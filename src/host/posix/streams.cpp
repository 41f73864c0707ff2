#include "host/posix/streams.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/ending_caught.h"
#include "host/posix/io.h"

// A signal that ends an --edit session ends a read that waits for an
// answer too, from a terminal or a pipe alike.
long FdStream::read(std::uint8_t* buffer, std::size_t capacity) {
  for (;;) {
    if (!EndingCaught::input_comes_first(fd_)) return -1;
    ssize_t got = ::read(fd_, buffer, capacity);
    if (got >= 0) return static_cast<long>(got);
    if (!posix_errors.interrupted(errno)) return -1;
  }
}

// select, not poll: Apple's poll does not take devices, and gives POLLNVAL
// at once for a terminal reopened as /dev/tty, so that a lone Esc would
// wait for the next key and merge with it.
bool FdStream::ready_within(int milliseconds) {
  int ready = retry_interrupted([&] {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd_, &readable);
    struct timeval limit {milliseconds / 1000, (milliseconds % 1000) * 1000};
    return ::select(fd_ + 1, &readable, nullptr, nullptr, milliseconds < 0 ? nullptr : &limit);
  });
  return ready != 0;  // on an error, let the read report it
}

bool FdStream::write(const std::uint8_t* bytes, std::size_t count) {
  return !closed_at_start_ && write_all(fd_, bytes, count);
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

namespace {
// True when `fd` was closed and now holds /dev/null.
bool fill_if_closed(int fd) {
  if (::fcntl(fd, F_GETFD) != -1 || !posix_errors.not_open(errno)) return false;
  int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
  if (opened >= 0 && opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
  return true;
}
}  // namespace

ClosedAtStart fill_closed_standard_streams() {
  ClosedAtStart closed;
  closed.input = fill_if_closed(0);
  closed.output = fill_if_closed(1);
  closed.errors = fill_if_closed(2);
  return closed;
}
