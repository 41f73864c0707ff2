// The signals that would end the program, caught for the length of an
// --edit session so that the session can end the editor, keep the user's
// text and remove its folder before the signal takes its course.
#pragma once

#include <signal.h>

class EndingCaught {
 public:
  EndingCaught();
  ~EndingCaught();
  EndingCaught(const EndingCaught&) = delete;
  EndingCaught& operator=(const EndingCaught&) = delete;

  // The first such signal that came, or 0.
  static int received();

  // The signals caught: all that end the program by default, but for
  // SIGINT and SIGQUIT (the editor's keys, ignored here while it runs),
  // SIGPIPE (ignored in the modes that save) and the faults.
  static constexpr int signals[] = {SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

 private:
  struct sigaction previous_[sizeof signals / sizeof signals[0]] {};
};

// Gives `signal` its default action, unblocks it and raises it; safe in a
// signal handler.
void raise_by_default(int signal);
// Ends the program by `signal`, as if it had never been caught.
[[noreturn]] void end_by_signal(int signal);
