// Which bytes a rewrite in place must write: the runs of the new contents
// that differ from what the file holds, so that a failure part-way leaves
// old bytes beside new ones, never a shorter file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct ByteRun {
  std::size_t start = 0;
  std::size_t length = 0;
  friend bool operator==(const ByteRun&, const ByteRun&) = default;
};

// The runs of `wanted` that differ from `present`, in order. With `present`
// empty (the file could not be read), all of `wanted` is one run.
std::vector<ByteRun> changed_runs(std::span<const std::uint8_t> wanted, std::span<const std::uint8_t> present);
