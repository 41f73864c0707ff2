// find_bytes and locate_block on 60000-byte images, typical and worst cases.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "fixtures/target_builder.h"
#include "target/find_bytes.h"
#include "target/locate_block.h"

namespace {

constexpr std::string_view signature = "Quorvelmandristakelbonn for MIX by Osk";

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A valid block whose end marker is the image's last byte.
std::vector<std::uint8_t> block_at_the_end() {
  TargetSpec spec;
  spec.capacity = 40;
  spec.trailing_bytes = 0;
  spec.leading_bytes = 60000 - (81 + 44 * 40 + 31);
  return build_target(spec).bytes;
}

// The signature's first two bytes, then a miss, over and over: every place is
// a candidate that fails late.
std::vector<std::uint8_t> near_matches_then_block() {
  std::vector<std::uint8_t> image = block_at_the_end();
  std::size_t block = image.size() - (81 + 44 * 40 + 31);
  std::string_view near = signature.substr(0, 37);  // all but the last byte
  for (std::size_t at = 0; at + near.size() + 1 <= block; at += near.size() + 1) {
    std::copy(near.begin(), near.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    image[at + near.size()] = '!';
  }
  return image;
}

std::vector<std::uint8_t> leading_bytes_repeated() {
  std::vector<std::uint8_t> image = block_at_the_end();
  std::size_t block = image.size() - (81 + 44 * 40 + 31);
  for (std::size_t at = 0; at < block; ++at) image[at] = at % 2 == 0 ? 'Q' : 'u';
  return image;
}

void find_signature(benchmark::State& state, std::vector<std::uint8_t> (*make)()) {
  std::vector<std::uint8_t> image = make();
  for (auto _ : state) {
    benchmark::DoNotOptimize(find_bytes(image, bytes_of(signature)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

void locate(benchmark::State& state, std::vector<std::uint8_t> (*make)()) {
  std::vector<std::uint8_t> image = make();
  for (auto _ : state) {
    LocatedBlock located = locate_block(image);
    benchmark::DoNotOptimize(located);
    if (located.error != LocateError::none) state.SkipWithError("block not found");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

BENCHMARK_CAPTURE(find_signature, block_at_the_end, block_at_the_end);
BENCHMARK_CAPTURE(find_signature, near_matches, near_matches_then_block);
BENCHMARK_CAPTURE(find_signature, first_two_bytes_everywhere, leading_bytes_repeated);
BENCHMARK_CAPTURE(locate, block_at_the_end, block_at_the_end);
BENCHMARK_CAPTURE(locate, near_matches, near_matches_then_block);
BENCHMARK_CAPTURE(locate, first_two_bytes_everywhere, leading_bytes_repeated);

}  // namespace

BENCHMARK_MAIN();
