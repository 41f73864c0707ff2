#include "host/posix/files_beside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"
#include "host/posix/no_linux.h"

Descriptor create_unnamed(int folder, SiblingNaming naming, mode_t mode) {
  if (naming == SiblingNaming::named_only) {
    errno = EOPNOTSUPP;
    return Descriptor();
  }
  return create_unnamed_file(folder, mode);
}

Descriptor create_hidden(int folder, const std::string& base, std::string& name) {
  Descriptor made;
  name = name_beside(base, [&](const std::string& candidate) {
    made = Descriptor(::openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return made.valid() ? NameTry::done : posix_errors.name_try_of(errno);
  });
  return made;
}
