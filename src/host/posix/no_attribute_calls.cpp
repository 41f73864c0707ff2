// The attribute seam of extensions.h for a host that has no calls for
// extended attributes (plain POSIX has none): what a file carries cannot be
// seen, so no new file can be called its twin, and every save rewrites the
// file in place, which keeps all of it. A test build may take the sibling's
// way instead (TAMIRO_UNSEEN_ATTRIBUTES_IGNORED), as though no file carried
// any, so that the portable builds still try that way on Linux.
#include <cerrno>

#include "host/posix/extensions.h"
#include "host/posix/no_linux.h"

bool attribute_names(int, std::vector<std::string>& names) {
  names.clear();
#if TAMIRO_UNSEEN_ATTRIBUTES_IGNORED
  return true;
#else
  errno = ENOSYS;
  return false;
#endif
}

std::optional<std::string> attribute_value(int, const std::string&) { return std::nullopt; }

int set_attribute(int, const std::string&, const std::string&) {
  errno = ENOSYS;
  return -1;
}

int remove_attribute(int, const std::string&) {
  errno = ENOSYS;
  return -1;
}

const char* capability_attribute() { return ""; }
