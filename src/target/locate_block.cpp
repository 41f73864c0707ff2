#include "target/locate_block.h"

#include <array>
#include <cstring>

#include "target/find_bytes.h"

namespace {
template <std::size_t size>
constexpr std::array<std::uint8_t, size> bytes_of(std::string_view text) {
  std::array<std::uint8_t, size> bytes{};
  for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<std::uint8_t>(text[at]);
  return bytes;
}

// Both searches are ready when the program is built: their skip tables
// cost more to fill than the search of a block at 4096.
constexpr auto signature_bytes = bytes_of<layout::signature.size()>(layout::signature);
constexpr auto end_marker_bytes = bytes_of<layout::end_marker.size()>(layout::end_marker);
constexpr BytePattern signature_search{std::span<const std::uint8_t>(signature_bytes)};
constexpr BytePattern end_marker_search{std::span<const std::uint8_t>(end_marker_bytes)};

bool holds_default_nickname(std::span<const std::uint8_t> image, std::size_t base) {
  std::size_t at = base + layout::nickname_offset;
  std::string_view expected = layout::default_nickname;
  // The length test comes first, so that memcmp never reads past the end of a short image.
  return at + expected.size() <= image.size() &&
         std::memcmp(image.data() + at, expected.data(), expected.size()) == 0;
}
}  // namespace

LocatedBlock locate_block(std::span<std::uint8_t> image, FaultHook hook) {
  LocatedBlock located;
  std::optional<std::size_t> base = signature_search.find_in(image);
  if (!base) {
    located.error = LocateError::no_signature;
    return located;
  }
  std::optional<std::size_t> marker = end_marker_search.find_in(image.subspan(*base));
  if (!marker) {
    located.error = LocateError::no_end_marker;
    return located;
  }
  // A marker standing right behind the signature can leave the capacity
  // field outside a short image; it is then taken as 0, and the layout check
  // fails on the marker's place all the same.
  ConfigBlock block(image, *base, hook);
  std::int16_t capacity = block.stored_capacity().value_or(0);
  located.marker_found_at = static_cast<std::int64_t>(*marker);
  located.marker_expected_at = layout::end_marker_offset(capacity);
  if (located.marker_found_at != located.marker_expected_at) {
    located.error = LocateError::layout_mismatch;
    return located;
  }
  if (block.stored_version() != layout::version_3) {
    located.error = LocateError::wrong_version;
    return located;
  }
  std::optional<std::int16_t> count = block.stored_count();
  if (!count || *count < 0 || *count > capacity) {
    located.error = LocateError::count_abnormal;
    return located;
  }
  located.nickname_needed = holds_default_nickname(image, *base);
  located.block = block;
  located.editable = {*base, static_cast<std::size_t>(located.marker_expected_at)};
  return located;
}
