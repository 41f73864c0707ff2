#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The offset of the first occurrence of `pattern` lying wholly inside `range`.
std::optional<std::size_t> find_bytes(std::span<const std::uint8_t> range,
                                      std::span<const std::uint8_t> pattern);
