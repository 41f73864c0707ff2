// What the host gives the program: its standard streams, set up for a
// terminal or for redirection, and its files. Each host's folder implements
// it; nothing above this line includes a platform header.
#pragma once

#include <memory>

#include "console/dialogue.h"
#include "target/file_system.h"

class Host {
 public:
  virtual ~Host() = default;
  virtual Dialogue& dialogue() = 0;
  // The host's own files, named relative to the current directory.
  virtual FileSystem& files() = 0;
  // True when the user reads messages in Japanese.
  virtual bool japanese_messages() const = 0;
  // Writes out what the output streams hold.
  virtual void flush() = 0;
};

// Flushes both output streams when it goes.
std::unique_ptr<Host> open_host();
