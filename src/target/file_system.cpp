/*
 * Builds full reads out of a host's partial ones, and compares names byte by byte without a
 * locale.
 */
#include "target/file_system.h"

long FileReader::read(std::uint8_t* buffer, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    long n = read_some(buffer + got, count - got);
    // An error discards the count so far: 10 bytes read, then a failure, still gives -1.
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long>(got);
}

bool same_but_for_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
