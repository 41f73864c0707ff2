#include "host/posix/folder_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "host/posix/descriptor.h"
#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"
#include "host/posix/io.h"
#include "host/posix/no_linux.h"

namespace {

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool copy_file(int from_folder, int to_folder, const std::string& name, mode_t mode) {
  Descriptor from(::openat(from_folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!from.valid()) return false;
  Descriptor to(::openat(to_folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0700));
  return to.valid() && copy_contents(from.get(), to.get());
}

bool copy_link(int from_folder, int to_folder, const std::string& name) {
  std::string target(4096, '\0');
  ssize_t length = ::readlinkat(from_folder, name.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<std::size_t>(length) == target.size()) return false;
  target.resize(static_cast<std::size_t>(length));
  return ::symlinkat(target.c_str(), to_folder, name.c_str()) == 0;
}

bool copy_subfolder(int from_folder, int to_folder, const std::string& name) {
  Descriptor from(::openat(from_folder, name.c_str(), folder_flags));
  if (!from.valid() || ::mkdirat(to_folder, name.c_str(), 0700) != 0) return false;
  Descriptor to(::openat(to_folder, name.c_str(), folder_flags));
  return to.valid() && copy_folder(from.get(), to.get());
}

bool is_folder(int folder, const std::string& name) {
  struct stat status;
  return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool copy_contents(int from, int to) {
  if (::lseek(from, 0, SEEK_SET) != 0) return false;
  std::uint8_t chunk[65536];
  for (;;) {
    ssize_t got = retry_interrupted([&] { return ::read(from, chunk, sizeof chunk); });
    if (got < 0) return false;
    if (got == 0) return ::fsync(to) == 0;
    if (!write_all(to, chunk, static_cast<std::size_t>(got))) return false;
  }
}

// FIFOs, sockets and devices an editor may have left are not the user's
// work: they are passed over.
bool copy_folder(int from, int to) {
  for (const std::string& name : entry_names(from)) {
    struct stat status;
    if (::fstatat(from, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    bool copied = true;
    if (S_ISREG(status.st_mode)) copied = copy_file(from, to, name, status.st_mode);
    if (S_ISLNK(status.st_mode)) copied = copy_link(from, to, name);
    if (S_ISDIR(status.st_mode)) copied = copy_subfolder(from, to, name);
    if (!copied) return false;
  }
  return ::fsync(to) == 0;
}

void empty_folder(int folder) {
  for (const std::string& name : entry_names(folder)) {
    if (::unlinkat(folder, name.c_str(), 0) == 0) continue;
    int error = errno;
    if (!posix_errors.unlink_met_a_folder(error, is_folder(folder, name))) continue;
    Descriptor inner(::openat(folder, name.c_str(), folder_flags));
    if (inner.valid()) empty_folder(inner.get());
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
}
