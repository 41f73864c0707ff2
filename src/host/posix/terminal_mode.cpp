#include "host/posix/terminal_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "host/posix/ending_caught.h"
#include "host/posix/temporary_files.h"

namespace {

enum Mode : int { user_mode, line_mode, keystroke_mode };

// A signal handler can reach only static state; this is the one place that
// keeps the terminal's settings while they are changed.
struct SavedTerminal {
  int fd = -1;
  termios settings[3]{};             // indexed by Mode
  volatile sig_atomic_t current = user_mode;
  bool handlers_installed = false;
};
SavedTerminal saved;

const int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction previous_ending[std::size(ending_signals)];
struct sigaction previous_stop;
struct sigaction previous_continue;

// Only in the foreground: a background job that set the terminal would
// change it under the shell that has it (or stop on SIGTTOU); SIGCONT in
// the foreground applies the mode meant.
void apply(int mode) {
  if (tcgetpgrp(saved.fd) != getpgrp()) return;
  tcsetattr(saved.fd, TCSANOW, &saved.settings[mode]);
}

void on_ending_signal(int signal_number) {
  if (saved.current != user_mode) apply(user_mode);
  remove_temporaries_cut_short();
  raise_by_default(signal_number);
}

void on_continue(int) {
  int saved_errno = errno;
  if (saved.current != user_mode) apply(saved.current);
  errno = saved_errno;
}

// A signal the user's shell set to be ignored stays ignored, and one that
// an --edit session catches stays the session's: it gives the terminal
// back on its own way out.
void install(int signal_number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  if (previous != nullptr) *previous = current;
  if (current.sa_handler == SIG_IGN || (current.sa_handler != SIG_DFL && current.sa_handler != handler)) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Ctrl-Z: give the terminal back and stop as usual. Once going again, take
// our mode back: after SIGCONT, and also when the stop never happened, as in
// a process group without a job-control shell, where the kernel drops it.
void on_stop_signal(int signal_number) {
  int saved_errno = errno;
  if (saved.current != user_mode) apply(user_mode);
  raise_by_default(signal_number);
  install(SIGTSTP, on_stop_signal, nullptr);
  if (saved.current != user_mode) apply(saved.current);
  errno = saved_errno;
}

void install_handlers() {
  if (saved.handlers_installed) return;
  for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
    install(ending_signals[i], on_ending_signal, &previous_ending[i]);
  }
  install(SIGTSTP, on_stop_signal, &previous_stop);
  install(SIGCONT, on_continue, &previous_continue);
  saved.handlers_installed = true;
}

void remove_handlers() {
  if (!saved.handlers_installed) return;
  for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
    sigaction(ending_signals[i], &previous_ending[i], nullptr);
  }
  sigaction(SIGTSTP, &previous_stop, nullptr);
  sigaction(SIGCONT, &previous_continue, nullptr);
  saved.handlers_installed = false;
}

// What line input needs, on top of the user's settings.
termios line_settings(termios settings) {
  settings.c_lflag |= ICANON | ECHO | ISIG;
  settings.c_iflag |= ICRNL;
  settings.c_iflag &= static_cast<tcflag_t>(~(INLCR | IGNCR));
  settings.c_oflag |= OPOST | ONLCR;
  return settings;
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag;
}

}  // namespace

PosixTerminalMode::PosixTerminalMode(int fd) {
  termios user{};
  if (fd < 0 || tcgetattr(fd, &user) != 0) return;
  saved.fd = fd;
  saved.settings[user_mode] = user;
  saved.settings[line_mode] = line_settings(user);
  saved.settings[keystroke_mode] = saved.settings[line_mode];
  saved.settings[keystroke_mode].c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  saved.settings[keystroke_mode].c_cc[VMIN] = 1;
  saved.settings[keystroke_mode].c_cc[VTIME] = 0;
  if (same_settings(user, saved.settings[line_mode])) return;
  // The terminal changes for the whole run, so every way out must undo it.
  install_handlers();
  saved.current = line_mode;
  apply(line_mode);
}

PosixTerminalMode::~PosixTerminalMode() {
  if (saved.fd < 0) return;
  if (saved.current != user_mode) {
    saved.current = user_mode;
    apply(user_mode);
  }
  remove_handlers();
}

void PosixTerminalMode::enter() {
  if (saved.fd < 0) return;
  install_handlers();
  saved.current = keystroke_mode;
  // TCSANOW, not TCSAFLUSH: keys typed ahead must survive the switch.
  apply(keystroke_mode);
}

void PosixTerminalMode::leave() {
  if (saved.fd < 0 || saved.current != keystroke_mode) return;
  bool line_differs = !same_settings(saved.settings[user_mode], saved.settings[line_mode]);
  saved.current = line_differs ? line_mode : user_mode;
  apply(saved.current);
  if (!line_differs) remove_handlers();
}

void PosixTerminalMode::hand_back() {
  if (saved.fd < 0 || saved.current == user_mode) return;
  saved.current = user_mode;
  apply(user_mode);
}

// The editor may have left the terminal in any mode (raw, without echo,
// after a crash): the settings go back to what they were before it, the
// user's own where they serve line input as they are.
void PosixTerminalMode::take_back() {
  if (saved.fd < 0) return;
  bool line_differs = !same_settings(saved.settings[user_mode], saved.settings[line_mode]);
  saved.current = line_differs ? line_mode : user_mode;
  apply(saved.current);
}
