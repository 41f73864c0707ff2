#include "support/tmux_terminal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string single_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, got);
    ::pclose(pipe);
  }
  return text;
}

std::atomic<int> servers{0};

}  // namespace

TmuxTerminal::TmuxTerminal(const std::string& command, int columns, int rows)
    : server_("tamiro-test-" + std::to_string(::getpid()) + "-" + std::to_string(servers++)) {
  started_ = tmux("-f /dev/null new-session -d -s w -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                  " " + single_quoted(command)) == 0;
}

TmuxTerminal::~TmuxTerminal() { tmux("kill-server"); }

void TmuxTerminal::type(const std::string& keys) { tmux("send-keys -t w -l " + single_quoted(keys)); }
void TmuxTerminal::press(const std::string& key_name) { tmux("send-keys -t w " + single_quoted(key_name)); }

std::string TmuxTerminal::screen() { return output_of("tmux -L " + server_ + " capture-pane -p -t w 2>/dev/null"); }

bool TmuxTerminal::wait_for(const std::string& text, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    if (screen().find(text) != std::string::npos) return true;
    ::usleep(50000);
  }
  return false;
}

pid_t TmuxTerminal::window_process() {
  std::string pid = output_of("tmux -L " + server_ + " list-panes -t w -F '#{pane_pid}' 2>/dev/null");
  return pid.empty() ? 0 : static_cast<pid_t>(std::atoi(pid.c_str()));
}

void TmuxTerminal::close() { tmux("kill-server"); }

bool TmuxTerminal::available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

int TmuxTerminal::tmux(const std::string& arguments) {
  return std::system(("tmux -L " + server_ + " " + arguments + " >/dev/null 2>&1").c_str());
}

pid_t child_named(pid_t parent, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code failed;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(parent) + "/task", failed)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child; children >> child;) {
      std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
      std::string command;
      std::getline(comm, command);
      if (command == name) return child;
    }
  }
  return 0;
}

bool wait_gone(pid_t process, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    std::size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
    ::usleep(20000);
  }
  return false;
}
