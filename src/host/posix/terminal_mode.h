// The modes of a POSIX terminal on standard input. For line input the
// terminal works as a line editor: canonical mode, echo, Enter (CR) ending
// the line, and the keys that send signals, whatever state the last program
// left it in. For a keystroke, canonical mode and echo are off for the
// length of one read. The user's own settings come back at the end, on
// every path, a signal that ends the program included.
#pragma once

#include "console/terminal_keys.h"

class PosixTerminalMode final : public KeystrokeMode {
 public:
  // Saves the terminal's settings and sets up line input; nothing for a
  // descriptor of -1 (input that is no terminal).
  explicit PosixTerminalMode(int fd);
  // Gives the user's own settings back.
  ~PosixTerminalMode() override;
  PosixTerminalMode(const PosixTerminalMode&) = delete;
  PosixTerminalMode& operator=(const PosixTerminalMode&) = delete;

  void enter() override;
  void leave() override;

  // The user's own settings, for another program that runs on the terminal
  // meanwhile; take_back() sets line input up again.
  void hand_back();
  void take_back();
};

// The terminal in the user's own mode while it lives.
class TerminalHandedBack {
 public:
  explicit TerminalHandedBack(PosixTerminalMode& mode) : mode_(mode) { mode_.hand_back(); }
  ~TerminalHandedBack() { mode_.take_back(); }
  TerminalHandedBack(const TerminalHandedBack&) = delete;
  TerminalHandedBack& operator=(const TerminalHandedBack&) = delete;

 private:
  PosixTerminalMode& mode_;
};
