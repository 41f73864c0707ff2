#include "host/posix/program_question.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "host/posix/descriptor.h"

namespace {

// In a session of its own, so that it can neither read nor draw on the
// user's terminal, with default signal dispositions and none blocked.
[[noreturn]] void run_child(const std::vector<std::string>& words, int answer) {
  ::setsid();
  int nothing = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; ++fd) ::dup2(nothing, fd);
  ::dup2(answer, 3);
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &by_default, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> arguments;
  for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  ::execvp(arguments[0], arguments.data());
  ::_exit(127);
}

// Reads the answer until the program closes it, in slices of 50 ms, at most
// `slices` of them that bring nothing; false when it never closed.
bool read_until_closed(int from, int slices, std::string& answer) {
  while (slices > 0) {
    struct pollfd ready {from, POLLIN, 0};
    int got = ::poll(&ready, 1, 50);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      --slices;
      continue;
    }
    char buffer[4096];
    ssize_t length = ::read(from, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) return true;
    if (answer.size() < 65536) answer.append(buffer, static_cast<std::size_t>(length));
  }
  return false;
}

// True when the child ended within a fifth of a second; else it is killed.
bool ended_or_killed(pid_t child) {
  for (int waited = 0; waited < 20; ++waited) {
    if (::waitpid(child, nullptr, WNOHANG) == child) return true;
    struct timespec pause {0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  ::kill(-child, SIGKILL);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return false;
}

}  // namespace

std::optional<std::string> answer_of(const std::vector<std::string>& words, int milliseconds) {
  if (words.empty()) return std::nullopt;
  int ends[2];
  if (::pipe(ends) != 0) return std::nullopt;
  Descriptor reading(ends[0]);
  ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);  // no handler of this process runs in the child
  pid_t child = ::fork();
  if (child == 0) run_child(words, ends[1]);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  ::close(ends[1]);
  if (child < 0) return std::nullopt;
  std::string answer;
  bool answered = read_until_closed(reading.get(), milliseconds / 50, answer);
  if (!ended_or_killed(child) || !answered) return std::nullopt;
  return answer;
}
