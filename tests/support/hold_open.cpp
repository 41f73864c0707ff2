// Holds a file open as a program that shares it for reading and writing but
// not for deletion does: hold_open FILE. Says "held" on standard output once
// the file is open, and keeps it so until standard input closes, or for ten
// seconds at most, so that a test that stops early leaves no holder behind.
// Ends with status 1 when the file cannot be opened.
#include <windows.h>

#include <cstdio>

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
  if (argc != 2) return 2;
  HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open %s: error %lu\n", argv[1], GetLastError());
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
