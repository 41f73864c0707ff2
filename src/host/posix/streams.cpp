#include "host/posix/streams.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/ending_caught.h"
#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"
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
  if (closed_at_start_) {
    fault_ = FileFault::failed;  // nothing to say: the stream was never there
    return false;
  }
  if (write_all(fd_, bytes, count)) return true;
  fault_ = last_fault();
  return false;
}

bool is_terminal(int fd) { return terminal_settings_readable(fd); }

namespace {
// One question of the descriptor: its terminal settings, which a terminal
// alone has and a closed descriptor answers with EBADF. A closed one now
// holds /dev/null.
StandardStream look_at(int fd) {
  if (terminal_settings_readable(fd)) return {false, true};
  if (!posix_errors.not_open(errno)) return {};
  int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
  if (opened >= 0 && opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
  return {true, false};
}
}  // namespace

StandardStreams look_at_standard_streams() {
  StandardStreams streams;
  streams.input = look_at(0);
  streams.output = look_at(1);
  streams.errors = look_at(2);
  return streams;
}
