// A terminal window held by tmux, as a person's would be: a command line
// runs in it through /bin/sh, keys go in with send-keys and the screen comes
// back with capture-pane; closing it hangs the terminal up.
#pragma once

#include <sys/types.h>

#include <string>

class TmuxTerminal {
 public:
  // Starts `command` in a new window of a tmux server of its own.
  explicit TmuxTerminal(const std::string& command, int columns = 100, int rows = 30);
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  bool started() const { return started_; }
  // Keys as typed, each byte as itself.
  void type(const std::string& keys);
  // One key by its tmux name (Enter, Escape, Tab, C-z, M-/).
  void press(const std::string& key_name);
  std::string screen();
  bool wait_for(const std::string& text, int timeout_ms = 10000);
  // The process that runs in the window (the shell that runs the command).
  pid_t window_process();
  // Closes the window, as a click on its close button does.
  void close();

  // True where tmux is installed.
  static bool available();

 private:
  int tmux(const std::string& arguments);
  std::string server_;
  bool started_ = false;
};

// The first child process of `parent` whose command name is `name`, or 0.
pid_t child_named(pid_t parent, const std::string& name);
// Waits until the process is gone (or a zombie); false when not in time.
bool wait_gone(pid_t process, int timeout_ms = 10000);
