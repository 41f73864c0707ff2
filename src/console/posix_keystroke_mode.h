// Single-key input on a POSIX terminal: canonical mode and echo are off for
// the length of one read, and the terminal is given back as it was on every
// path, a signal that ends or stops the program included.
#pragma once

#include "console/terminal_keys.h"

class PosixKeystrokeMode final : public KeystrokeMode {
 public:
  explicit PosixKeystrokeMode(int fd) : fd_(fd) {}
  void enter() override;
  void leave() override;

 private:
  int fd_;
};
