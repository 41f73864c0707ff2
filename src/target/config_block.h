// The configuration block inside the target image, and the view through which
// every read and write of it goes. Each access checks its whole span against
// the image before it touches a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace layout {
inline constexpr std::string_view signature = "Quorvelmandristakelbonn for MIX by Osk";
inline constexpr std::string_view end_marker = "End of Filename Definition List";
inline constexpr std::uint8_t version_3 = '3';
inline constexpr std::string_view default_nickname{"MIXen\0", 6};  // with its NUL

inline constexpr std::size_t version_offset = 64;
inline constexpr std::size_t nickname_offset = 68;
inline constexpr std::size_t nickname_width = 9;
inline constexpr std::size_t capacity_offset = 77;
inline constexpr std::size_t count_offset = 79;
inline constexpr std::size_t first_slot_offset = 81;

inline constexpr std::size_t slot_size = 44;
inline constexpr std::size_t conference_name_offset = 0;
inline constexpr std::size_t conference_name_width = 31;
inline constexpr std::size_t file_name_offset = 31;
inline constexpr std::size_t file_name_width = 13;
static_assert(file_name_offset == conference_name_offset + conference_name_width &&
              file_name_offset + file_name_width == slot_size, "the two names fill a slot");
static_assert(nickname_offset + nickname_width == capacity_offset, "the nickname ends where the capacity starts");

// The longest texts the fields take: each keeps one byte for its NUL.
inline constexpr std::size_t nickname_max = nickname_width - 1;
inline constexpr std::size_t conference_name_max = conference_name_width - 1;
inline constexpr std::size_t file_name_max = file_name_width - 1;

// Where the end marker must stand, from the block's start, for a capacity.
constexpr std::int64_t end_marker_offset(std::int16_t capacity) {
  return static_cast<std::int64_t>(first_slot_offset) +
         static_cast<std::int64_t>(slot_size) * capacity;
}
}  // namespace layout

// What runs before the program stops on an internal fault, so that what its
// output streams hold is written out first. Whoever makes the block gives
// it; the block and its fields carry it.
struct FaultHook {
  void (*before_stopping)(void* context) = nullptr;
  void* context = nullptr;
};

// A text field: its text ends at the first NUL, or at the field's end when it
// has none (a damaged target); it is never read past its width. A view over
// const bytes reads only.
template <typename Byte>
class BasicTextField {
 public:
  explicit BasicTextField(std::span<Byte> bytes, FaultHook hook = {}) : bytes_(bytes), hook_(hook) {}
  std::string_view text() const;
  std::size_t max_text() const { return bytes_.size() - 1; }
  // Writes the text and one NUL; the bytes behind the NUL keep their values.
  // The text must fit: at most max_text() bytes.
  void assign(std::string_view text)
    requires(!std::is_const_v<Byte>);

 private:
  std::span<Byte> bytes_;
  FaultHook hook_;
};
using TextField = BasicTextField<std::uint8_t>;
using TextView = BasicTextField<const std::uint8_t>;

template <typename Byte>
class BasicSlot {
 public:
  explicit BasicSlot(std::span<Byte> bytes, FaultHook hook = {}) : bytes_(bytes), hook_(hook) {}
  BasicTextField<Byte> conference_name() const {
    return BasicTextField<Byte>(bytes_.subspan(layout::conference_name_offset, layout::conference_name_width), hook_);
  }
  BasicTextField<Byte> file_name() const {
    return BasicTextField<Byte>(bytes_.subspan(layout::file_name_offset, layout::file_name_width), hook_);
  }

 private:
  std::span<Byte> bytes_;
  FaultHook hook_;
};
using Slot = BasicSlot<std::uint8_t>;
using SlotView = BasicSlot<const std::uint8_t>;

class ConfigBlock {
 public:
  ConfigBlock() = default;
  // `base` is where the signature starts inside `image`.
  ConfigBlock(std::span<std::uint8_t> image, std::size_t base, FaultHook hook = {})
      : image_(image), base_(base), hook_(hook) {}

  // The stored fields, for checking a block not yet known to be whole:
  // empty when the field lies outside the image.
  std::optional<std::uint8_t> stored_version() const;
  std::optional<std::int16_t> stored_capacity() const;
  std::optional<std::int16_t> stored_count() const;

  // The accessors of a checked block. Reaching outside the image is a fault
  // of the program: it stops before a wrong byte is touched.
  std::int16_t capacity() const;
  std::int16_t count() const;
  void set_count(std::int16_t count);
  TextField nickname();
  TextView nickname() const;
  // Slot `number`, from 0 to capacity() - 1.
  Slot slot(int number);
  SlotView slot(int number) const;
  // Moves `slots` whole slots from slot `from` to slot `to`; the ranges may overlap.
  void move_slots(int from, int to, int slots);

 private:
  std::optional<std::span<std::uint8_t>> checked_field(std::int64_t offset, std::int64_t width) const;
  std::span<std::uint8_t> field(std::int64_t offset, std::int64_t width);
  std::span<const std::uint8_t> field(std::int64_t offset, std::int64_t width) const;
  std::int64_t slot_offset(int number, int slots) const;

  std::span<std::uint8_t> image_;
  std::size_t base_ = 0;
  FaultHook hook_;
};
