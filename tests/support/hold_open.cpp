// Holds a file open as a program that shares it for reading and writing but
// not for deletion does: hold_open FILE. With --lock first, it shares the
// file for everything but takes the exclusive lock that a save of tamiro's
// takes, on one byte far past the end, as another tamiro saving would.
// Says "held" on standard output once
// the file is open, and keeps it so until standard input closes, or for ten
// seconds at most, so that a test that stops early leaves no holder behind.
// Ends with status 1 when the file cannot be opened.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Returns when standard input reaches its end or fails.
DWORD WINAPI wait_for_end_of_input(void*) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[64];
  DWORD got = 0;
  while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool lock = argc == 3 && std::strcmp(argv[1], "--lock") == 0;
  if (argc != 2 && !lock) return 2;
  const char* path = argv[argc - 1];
  DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | (lock ? FILE_SHARE_DELETE : 0);
  HANDLE file = CreateFileA(path, GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open %s: error %lu\n", path, GetLastError());
    return 1;
  }
  OVERLAPPED far_past_the_end{};
  far_past_the_end.Offset = 0xFFFFFFFE;
  far_past_the_end.OffsetHigh = 0x7FFFFFFF;
  if (lock && !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &far_past_the_end)) {
    std::fprintf(stderr, "cannot lock %s: error %lu\n", path, GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  HANDLE waiter = CreateThread(nullptr, 0, &wait_for_end_of_input, nullptr, 0, nullptr);
  constexpr DWORD longest_hold_ms = 10000;
  if (waiter != nullptr) WaitForSingleObject(waiter, longest_hold_ms);
  CloseHandle(file);
  return 0;
}
