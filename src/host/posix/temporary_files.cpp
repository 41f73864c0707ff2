#include "host/posix/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "host/posix/ending_caught.h"
#include "host/posix/no_linux.h"

namespace {

// A handler reaches only static state: the registry of the run, while it lives.
PosixTemporaryFiles* volatile registry_of_the_run = nullptr;

// The signals that end the program without warning, and which nothing else
// here catches: faults, and an abort (a failed assertion, a watchdog's kill -6).
constexpr int abrupt_signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

void on_abrupt_ending(int signal) {
  remove_temporaries_cut_short();
  raise_by_default(signal);
}

// A handler that a sanitizer or the caller set stays theirs. Each is
// swapped in with one call, which gives the one before, and another's is
// put back at once.
void put_abrupt_handlers_in_place() {
  struct sigaction removing {};  // all bits clear: an empty sa_mask on every host we know, no sigemptyset to bind
  removing.sa_handler = on_abrupt_ending;
  removing.sa_flags = SA_RESETHAND;  // a fault in the removal itself ends the program at once
  for (int signal : abrupt_signals) {
    struct sigaction previous {};
    sigaction(signal, &removing, &previous);
    if (previous.sa_handler != SIG_DFL) sigaction(signal, &previous, nullptr);
  }
}

}  // namespace

FileIdentity identity_of_open(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return {};
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Every entry's folder is held here first, so the first entry puts the
// handlers in place: before it, a fault has nothing to remove.
TemporaryFolder PosixTemporaries::Calls::hold_folder(TemporaryFolder folder) {
  if (!handlers_in_place_) {
    put_abrupt_handlers_in_place();
    handlers_in_place_ = true;
  }
  return ::fcntl(static_cast<int>(folder), F_DUPFD_CLOEXEC, 3);
}

void PosixTemporaries::Calls::let_go_folder(TemporaryFolder held) { ::close(static_cast<int>(held)); }

std::optional<FileIdentity> PosixTemporaries::Calls::identity_of(TemporaryFolder folder, const char* name,
                                                                 TemporaryKind kind) {
  struct stat status;
  if (::fstatat(static_cast<int>(folder), name, &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  bool right_kind = kind == TemporaryKind::file ? S_ISREG(status.st_mode) : S_ISDIR(status.st_mode);
  if (!right_kind) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool PosixTemporaries::Calls::remove_file(TemporaryFolder folder, const char* name) {
  return ::unlinkat(static_cast<int>(folder), name, 0) == 0;
}

bool PosixTemporaries::Calls::remove_folder(TemporaryFolder folder, const char* name) {
  return ::unlinkat(static_cast<int>(folder), name, AT_REMOVEDIR) == 0;
}

PosixTemporaries::PosixTemporaries() { registry_of_the_run = &files_; }

// What an owner left registered at the run's end goes too. The handlers
// stay: with no registry they remove nothing and end the program as the
// default would, and the run is over, so putting the ones before back
// would only cost a call each.
PosixTemporaries::~PosixTemporaries() {
  files_.end_cut_short();
  registry_of_the_run = nullptr;
}

void remove_temporaries_cut_short() {
  if (PosixTemporaryFiles* registry = registry_of_the_run) registry->end_cut_short();
}

unsigned long long random_for_a_name() {
  unsigned long long value = 0;
  int source = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  bool read_whole = source >= 0 && ::read(source, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
  if (source >= 0) ::close(source);
  if (read_whole) return value;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<unsigned long long>(now.tv_nsec) ^ (static_cast<unsigned long long>(now.tv_sec) << 30) ^
         (static_cast<unsigned long long>(::getpid()) << 40);
}
