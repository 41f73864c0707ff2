/*
 * Runs a program on a pseudo-terminal: keys go in at the master side, and what comes out is
 * collected in output_. Nothing reads in the background, so output_ grows only while one of the
 * wait functions runs. These poll in short slices until their condition holds or the deadline
 * passes. wait_for also moves seen_ forward, so the order of its calls matters.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#ifndef TAMIRO_BINARY
#error "TAMIRO_BINARY names the program under test"
#endif

namespace {
using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
  // Clamped because poll takes a negative timeout as no limit.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}
}  // namespace

PtySession::PtySession(const std::filesystem::path& work, std::vector<std::string> environment,
                       const termios* initial, std::vector<std::string> command) {
  if (command.empty()) command = {TAMIRO_BINARY};
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 120;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  if (initial != nullptr) tcsetattr(slave_, TCSANOW, initial);
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    // A new session has no controlling terminal, which TIOCSCTTY requires before it can make the
    // slave one.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    close(master_);
    // A slave that is itself descriptor 0, 1 or 2 must stay open as a standard stream.
    if (slave_ > 2) close(slave_);
    if (chdir(work.c_str()) != 0) _exit(126);
    std::vector<char*> env;
    for (std::string& entry : environment) env.push_back(entry.data());
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    // execve searches no PATH, and a relative command is resolved in `work`, since chdir came
    // first. The child gets only the given environment.
    execve(command[0].c_str(), argv.data(), env.data());
    _exit(127);
  }
}

PtySession::~PtySession() {
  // child_ is -1 once wait_exit has reaped the child; kill(-1, ...) would signal every process it
  // may reach.
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

void PtySession::type(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t written = write(master_, keys.data(), keys.size());
    if (written <= 0) throw std::runtime_error("write to the terminal failed");
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PtySession::read_available(int timeout_ms) {
  pollfd request{master_, POLLIN, 0};
  if (poll(&request, 1, timeout_ms) <= 0) return;
  char buffer[4096];
  ssize_t got = read(master_, buffer, sizeof buffer);
  if (got > 0) output_.append(buffer, static_cast<std::size_t>(got));
}

bool PtySession::wait_for(std::string_view text, int timeout_ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    std::string shown = screen();
    // Offsets are into the text without carriage returns and stay valid because output is only
    // appended. With seen_ at 0 and "ab\nab" shown, the first wait for "ab" leaves seen_ at 2, the
    // second at 5.
    std::size_t at = shown.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    if (remaining_ms(deadline) == 0) return false;
    read_available(std::min(remaining_ms(deadline), 50));
  }
}

bool PtySession::wait_until(bool (*done)(const std::string&, const void*), const void* context, int timeout_ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Gets the whole output each time, whatever wait_for has passed, and is asked once even with a
    // timeout of 0.
    if (done(screen(), context)) return true;
    if (remaining_ms(deadline) == 0) return false;
    read_available(std::min(remaining_ms(deadline), 50));
  }
}

int PtySession::wait_exit(int timeout_ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      child_ = -1;
      // Picks up output still in the terminal when the child ended.
      read_available(50);
      // Exit status 3 gives 3, death by SIGKILL gives -9; 1000 lies outside both ranges.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    if (remaining_ms(deadline) == 0) return 1000;  // still running
    // Keeps draining, as a child blocked on a full terminal could not exit.
    read_available(20);
  }
}

std::string PtySession::screen() const {
  std::string shown = output_;
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  return shown;
}

bool PtySession::waits_for_single_keys() const {
  // 200 tries 10 ms apart, so about two seconds before giving up.
  for (int tries = 0; tries < 200; ++tries) {
    if ((settings().c_lflag & (ICANON | ECHO)) == 0) return true;
    usleep(10000);
  }
  return false;
}

termios PtySession::settings() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}
