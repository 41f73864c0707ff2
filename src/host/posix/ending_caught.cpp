#include "host/posix/ending_caught.h"

#include <unistd.h>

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

bool EndingCaught::ending() { return catching_now != 0 && first_received != 0; }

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
  raise_by_default(signal);
  ::_exit(128 + signal);
}
