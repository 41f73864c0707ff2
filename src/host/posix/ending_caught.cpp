#include "host/posix/ending_caught.h"
#include "host/posix/file_fault.h"
#include "host/posix/temporary_files.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

namespace {
// A handler can only record the signal; the session acts on it once the
// call it interrupted returns. One per process, as signal dispositions are.
volatile sig_atomic_t first_received = 0;
volatile sig_atomic_t catching_now = 0;

void record(int signal) {
  if (first_received == 0) first_received = signal;
}
}  // namespace

EndingCaught::EndingCaught() {
  first_received = 0;
  catching_now = 1;
  struct sigaction catching {};
  catching.sa_handler = record;
  // The others wait while one is recorded: two that come together are
  // otherwise both delivered at once, and the later one's handler runs first.
  sigemptyset(&catching.sa_mask);
  for (int signal : signals) sigaddset(&catching.sa_mask, signal);
  catching.sa_flags = 0;  // no SA_RESTART: the wait for the editor returns
  for (std::size_t at = 0; at < std::size(signals); ++at) sigaction(signals[at], &catching, &previous_[at]);
}

EndingCaught::~EndingCaught() {
  catching_now = 0;
  for (std::size_t at = 0; at < std::size(signals); ++at) sigaction(signals[at], &previous_[at], nullptr);
}

int EndingCaught::received() { return first_received; }

bool EndingCaught::input_comes_first(int fd) {
  if (catching_now == 0 || fd >= FD_SETSIZE) return true;
  // Blocked from the check on, a signal waits for pselect, which unblocks it
  // as it starts to wait: none can come between the check and the wait and
  // leave the wait to the next key.
  sigset_t caught;
  sigset_t before;
  sigemptyset(&caught);
  for (int signal : signals) sigaddset(&caught, signal);
  sigprocmask(SIG_BLOCK, &caught, &before);
  while (first_received == 0) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    if (::pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &before) >= 0 || !posix_errors.interrupted(errno)) break;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return first_received == 0;
}

void raise_by_default(int signal) {
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(signal, &by_default, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

void end_by_signal(int signal) {
  remove_temporaries_cut_short();
  raise_by_default(signal);
  ::_exit(128 + signal);
}
