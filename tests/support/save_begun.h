// For rows that act while a save runs: the save locks the target first, so
// a lock on its file in /proc/locks says the save has begun.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <thread>

// The file's inode number, 0 where it cannot be read.
ino_t inode_of(const std::filesystem::path& path);

// True once a lock on the file of inode `inode` shows in /proc/locks.
// Reading the list takes no lock, so the save's own is never refused.
bool locked_now(ino_t inode);

// Runs `act` on a thread of its own once the save holds the target's lock,
// and a moment later, so that the save is past the checks it makes first and
// into the call the test holds; after 20 s it acts anyway.
class WhenTheSaveHasBegun {
 public:
  WhenTheSaveHasBegun(const std::filesystem::path& target, std::function<void()> act);
  ~WhenTheSaveHasBegun() { thread_.join(); }
  WhenTheSaveHasBegun(const WhenTheSaveHasBegun&) = delete;
  WhenTheSaveHasBegun& operator=(const WhenTheSaveHasBegun&) = delete;

 private:
  std::thread thread_;
};
