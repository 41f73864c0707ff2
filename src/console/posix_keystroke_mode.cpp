#include "console/posix_keystroke_mode.h"

#include <signal.h>
#include <termios.h>

#include <cerrno>

namespace {

// A signal handler can reach only static state; this is the one place that
// keeps the terminal's settings while they are changed.
struct SavedTerminal {
  int fd = -1;
  termios original{};
  termios keystroke{};
  volatile sig_atomic_t active = 0;
};
SavedTerminal saved;

const int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction previous_ending[sizeof ending_signals / sizeof ending_signals[0]];
struct sigaction previous_stop;
struct sigaction previous_continue;

void raise_default(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

void on_ending_signal(int signal_number) {
  if (saved.active) tcsetattr(saved.fd, TCSANOW, &saved.original);
  raise_default(signal_number);
}

void on_continue(int) {
  int saved_errno = errno;
  if (saved.active) tcsetattr(saved.fd, TCSANOW, &saved.keystroke);
  errno = saved_errno;
}

// A signal the user's shell set to be ignored stays ignored.
void install(int signal_number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  if (previous != nullptr) *previous = current;
  if (current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Ctrl-Z: give the terminal back, stop as usual, and take single-key mode
// again when continued (SIGCONT does that).
void on_stop_signal(int signal_number) {
  int saved_errno = errno;
  if (saved.active) tcsetattr(saved.fd, TCSANOW, &saved.original);
  raise_default(signal_number);
  install(SIGTSTP, on_stop_signal, nullptr);
  errno = saved_errno;
}

}  // namespace

void PosixKeystrokeMode::enter() {
  if (tcgetattr(fd_, &saved.original) != 0) return;
  saved.fd = fd_;
  saved.keystroke = saved.original;
  saved.keystroke.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  saved.keystroke.c_cc[VMIN] = 1;
  saved.keystroke.c_cc[VTIME] = 0;
  for (std::size_t i = 0; i < sizeof ending_signals / sizeof ending_signals[0]; ++i) {
    install(ending_signals[i], on_ending_signal, &previous_ending[i]);
  }
  install(SIGTSTP, on_stop_signal, &previous_stop);
  install(SIGCONT, on_continue, &previous_continue);
  saved.active = 1;
  // TCSANOW, not TCSAFLUSH: keys typed ahead must survive the switch.
  tcsetattr(fd_, TCSANOW, &saved.keystroke);
}

void PosixKeystrokeMode::leave() {
  if (!saved.active) return;
  tcsetattr(fd_, TCSANOW, &saved.original);
  saved.active = 0;
  for (std::size_t i = 0; i < sizeof ending_signals / sizeof ending_signals[0]; ++i) {
    sigaction(ending_signals[i], &previous_ending[i], nullptr);
  }
  sigaction(SIGTSTP, &previous_stop, nullptr);
  sigaction(SIGCONT, &previous_continue, nullptr);
}
