#include "target/config_block.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Reaching outside the image or the slots is a fault of the program, never of
// the file: locating the block has proven every slot lies inside the image.
// Stop before a wrong byte is touched.
[[noreturn]] void out_of_bounds(const FaultHook& hook, const char* what) {
  if (hook.before_stopping != nullptr) hook.before_stopping(hook.context);
  std::fprintf(stderr, "tamiro: internal error: %s outside the block\n", what);
  std::abort();
}

std::int16_t read_le16(std::span<const std::uint8_t> bytes) {
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}
}  // namespace

template <typename Byte>
std::string_view BasicTextField<Byte>::text() const {
  // A short field: a loop, where memchr would be one more C function to bind.
  auto nul = std::find(bytes_.begin(), bytes_.end(), 0);
  return {reinterpret_cast<const char*>(bytes_.data()), static_cast<std::size_t>(nul - bytes_.begin())};
}

template <typename Byte>
void BasicTextField<Byte>::assign(std::string_view text)
  requires(!std::is_const_v<Byte>)
{
  if (text.size() > max_text()) out_of_bounds(hook_, "text");
  std::memcpy(bytes_.data(), text.data(), text.size());
  bytes_[text.size()] = 0;
}

template std::string_view BasicTextField<std::uint8_t>::text() const;
template std::string_view BasicTextField<const std::uint8_t>::text() const;
template void BasicTextField<std::uint8_t>::assign(std::string_view);

std::optional<std::span<std::uint8_t>> ConfigBlock::checked_field(std::int64_t offset, std::int64_t width) const {
  // 64-bit arithmetic: no sum of these can wrap.
  std::int64_t start = static_cast<std::int64_t>(base_) + offset;
  if (offset < 0 || width < 0 || start + width > static_cast<std::int64_t>(image_.size())) return std::nullopt;
  return image_.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(width));
}

std::span<std::uint8_t> ConfigBlock::field(std::int64_t offset, std::int64_t width) {
  std::optional<std::span<std::uint8_t>> bytes = checked_field(offset, width);
  if (!bytes) out_of_bounds(hook_, "field");
  return *bytes;
}

std::span<const std::uint8_t> ConfigBlock::field(std::int64_t offset, std::int64_t width) const {
  std::optional<std::span<std::uint8_t>> bytes = checked_field(offset, width);
  if (!bytes) out_of_bounds(hook_, "field");
  return *bytes;
}

std::optional<std::uint8_t> ConfigBlock::stored_version() const {
  std::optional<std::span<std::uint8_t>> bytes = checked_field(layout::version_offset, 1);
  if (!bytes) return std::nullopt;
  return (*bytes)[0];
}

std::optional<std::int16_t> ConfigBlock::stored_capacity() const {
  std::optional<std::span<std::uint8_t>> bytes = checked_field(layout::capacity_offset, 2);
  if (!bytes) return std::nullopt;
  return read_le16(*bytes);
}

std::optional<std::int16_t> ConfigBlock::stored_count() const {
  std::optional<std::span<std::uint8_t>> bytes = checked_field(layout::count_offset, 2);
  if (!bytes) return std::nullopt;
  return read_le16(*bytes);
}

std::int16_t ConfigBlock::capacity() const { return read_le16(field(layout::capacity_offset, 2)); }

std::int16_t ConfigBlock::count() const { return read_le16(field(layout::count_offset, 2)); }

void ConfigBlock::set_count(std::int16_t count) {
  std::span<std::uint8_t> bytes = field(layout::count_offset, 2);
  auto value = static_cast<std::uint16_t>(count);
  bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

TextField ConfigBlock::nickname() { return TextField(field(layout::nickname_offset, layout::nickname_width), hook_); }

TextView ConfigBlock::nickname() const { return TextView(field(layout::nickname_offset, layout::nickname_width), hook_); }

std::int64_t ConfigBlock::slot_offset(int number, int slots) const {
  if (number < 0 || slots < 0 || number + static_cast<std::int64_t>(slots) > capacity()) {
    out_of_bounds(hook_, "slot");
  }
  return static_cast<std::int64_t>(layout::first_slot_offset) +
         static_cast<std::int64_t>(layout::slot_size) * number;
}

Slot ConfigBlock::slot(int number) { return Slot(field(slot_offset(number, 1), layout::slot_size), hook_); }

SlotView ConfigBlock::slot(int number) const { return SlotView(field(slot_offset(number, 1), layout::slot_size), hook_); }

void ConfigBlock::move_slots(int from, int to, int slots) {
  const std::int64_t width = static_cast<std::int64_t>(layout::slot_size) * slots;
  std::span<std::uint8_t> source = field(slot_offset(from, slots), width);
  std::span<std::uint8_t> target = field(slot_offset(to, slots), width);
  if (width > 0) std::memmove(target.data(), source.data(), source.size());
}
