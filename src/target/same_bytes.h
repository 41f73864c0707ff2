// Byte ranges compared a word at a time: the standard library's std::equal
// over bytes becomes memcmp with libstdc++ but a loop over each byte with
// libc++, and musl's memcmp is such a loop too, while a file's whole image is
// compared so. memcmp where the C library's own is known to be fast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

inline bool same_bytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
#if defined(__GLIBC__) || defined(__APPLE__) || defined(_WIN32)
  return std::memcmp(a.data(), b.data(), a.size()) == 0;
#else
  constexpr std::size_t word = sizeof(std::uint64_t);
  std::size_t at = 0;
  for (; at + 4 * word <= a.size(); at += 4 * word) {
    std::uint64_t x[4];
    std::uint64_t y[4];
    std::memcpy(x, a.data() + at, sizeof x);
    std::memcpy(y, b.data() + at, sizeof y);
    if (((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) != 0) return false;
  }
  for (; at < a.size(); ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
#endif
}
