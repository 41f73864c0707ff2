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
  // Waits until `fd` has input, or until such a signal has come: true for
  // the input, false for the signal, which a read of the keys then takes as
  // the end rather than wait for a key. Without catching, true at once.
  static bool input_comes_first(int fd);

  // The signals caught: all that end the program by default, but for
  // SIGPIPE (ignored in the modes that save) and the faults. SIGINT and
  // SIGQUIT are the editor's keys: while it runs they are passed on to it
  // instead; at the questions they end the edit as the others do.
  static constexpr int signals[] = {SIGHUP,  SIGTERM,   SIGINT,  SIGQUIT, SIGUSR1,
                                    SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

 private:
  struct sigaction previous_[sizeof signals / sizeof signals[0]] {};
};

// Gives `signal` its default action, unblocks it and raises it; safe in a
// signal handler.
void raise_by_default(int signal);
// Ends the program by `signal`, as if it had never been caught, once the
// temporary files that an ending removes are gone.
[[noreturn]] void end_by_signal(int signal);
