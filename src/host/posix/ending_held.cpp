#include "host/posix/ending_held.h"

#include <signal.h>

namespace {

// Every signal whose default action ends or stops the program is held back,
// SIGABRT among them (watchdogs and kill -6 send it), so that the save runs
// to its end and cleans up after itself; it is delivered afterwards. A write
// past the file-size limit must fail with EFBIG rather than end the
// program, so SIGXFSZ is ignored meanwhile (blocked, it would wait and end
// the program afterwards). Faults such as SIGSEGV are not held: blocking
// them would not stop them.
class SignalsHeld final : public EndingHeld {
 public:
  SignalsHeld() {
    sigset_t ending;
    sigfillset(&ending);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGKILL, SIGSTOP, SIGXFSZ}) {
      sigdelset(&ending, fault);
    }
    sigprocmask(SIG_BLOCK, &ending, &previous_mask_);
    struct sigaction ignore {};  // all bits clear: an empty sa_mask, on every host we know
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous_size_limit_);
  }
  ~SignalsHeld() override {
    sigaction(SIGXFSZ, &previous_size_limit_, nullptr);
    sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_mask_;
  struct sigaction previous_size_limit_ {};
};

}  // namespace

std::unique_ptr<EndingHeld> hold_posix_ending_signals() { return std::make_unique<SignalsHeld>(); }
