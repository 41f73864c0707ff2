// Runs the built tamiro on a pseudo-terminal, as a person at a terminal
// would: keys go in as typed, and the screen's bytes come back.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class PtySession {
 public:
  // Starts the program in `work` with exactly these environment entries, on
  // a terminal with the given settings (the pty's own when null). `command`
  // runs instead of the built tamiro when given (Wine and tamiro.exe).
  PtySession(const std::filesystem::path& work, std::vector<std::string> environment,
             const termios* initial = nullptr, std::vector<std::string> command = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void type(std::string_view keys);
  // Reads until the screen shows `text` after what was already waited for;
  // false when it does not come in time.
  bool wait_for(std::string_view text, int timeout_ms = 5000);
  // Reads until the whole screen so far satisfies `done`; false when it does not in time.
  bool wait_until(bool (*done)(const std::string& screen, const void* context), const void* context,
                  int timeout_ms = 5000);
  // Waits for the end of the program: its exit status, or -signal.
  int wait_exit(int timeout_ms = 5000);
  // Everything the program wrote, carriage returns removed.
  std::string screen() const;
  // The terminal's settings as the program left them.
  termios settings() const;
  // Waits until the program has switched the terminal to single keys
  // without echo, as it does after printing a question.
  bool waits_for_single_keys() const;

 private:
  void read_available(int timeout_ms);

  int master_ = -1;
  int slave_ = -1;  // kept open, so the settings can be read after the program ends
  pid_t child_ = -1;
  std::string output_;
  std::size_t seen_ = 0;
};
