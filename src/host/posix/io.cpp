#include "host/posix/io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/posix/descriptor.h"
#include "host/posix/file_fault.h"

namespace {
// A non-blocking stream that is full for now takes more once it drains.
bool wait_until_writable(int fd) {
  pollfd request{fd, POLLOUT, 0};
  return retry_interrupted([&] { return ::poll(&request, 1, -1); }) > 0;
}
}  // namespace

bool write_all(int fd, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = retry_interrupted([&] { return ::write(fd, bytes, count); });
    if (written < 0 && posix_errors.would_block(errno) && wait_until_writable(fd)) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool write_all_at(int fd, const std::uint8_t* bytes, std::size_t count, off_t offset) {
  while (count > 0) {
    ssize_t written = retry_interrupted([&] { return ::pwrite(fd, bytes, count, offset); });
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
    offset += written;
  }
  return true;
}

FileFault read_exactly_at(int fd, std::uint8_t* buffer, std::size_t count, off_t offset) {
  while (count > 0) {
    ssize_t got = retry_interrupted([&] { return ::pread(fd, buffer, count, offset); });
    if (got < 0) return last_fault();
    if (got == 0) return FileFault::failed;
    buffer += got;
    count -= static_cast<std::size_t>(got);
    offset += got;
  }
  return FileFault::none;
}

FileFault read_afresh(int folder, const char* name, const FileIdentity& held, std::uint8_t* buffer, std::size_t count) {
  Descriptor fresh(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fresh.valid()) return last_fault();
  struct stat opened;
  if (::fstat(fresh.get(), &opened) != 0) return last_fault();
  if (!is_of(held, opened)) return FileFault::taken;
  return read_exactly_at(fresh.get(), buffer, count, 0);
}

std::optional<std::string> read_all(int fd) {
  return read_bounded_text(
      [&](char* buffer, std::size_t size) { return retry_interrupted([&] { return ::read(fd, buffer, size); }); });
}

std::optional<std::string> read_whole_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes = read_all(fd);
  ::close(fd);
  return bytes;
}
