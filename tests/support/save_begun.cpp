#include "support/save_begun.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <utility>

ino_t inode_of(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

bool locked_now(ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string needle = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find(needle) != std::string::npos) return true;
  }
  return false;
}

WhenTheSaveHasBegun::WhenTheSaveHasBegun(const std::filesystem::path& target, std::function<void()> act)
    : thread_([inode = inode_of(target), act = std::move(act)] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!locked_now(inode) && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        act();
      }) {}
