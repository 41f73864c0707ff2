#include "host/posix/flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/descriptor.h"
#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"
#include "host/posix/no_linux.h"

int flush_folder(int folder, bool readable_already, int file) {
  if (readable_already) return flush_file(folder);
  Descriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.valid()) return flush_file(readable.get());
  return flush_file_system(file);
}

int flush_file(int fd) {
  if (flush_to_disk(fd) == 0 || posix_errors.nothing_to_flush(errno)) return 0;
  return -1;
}
