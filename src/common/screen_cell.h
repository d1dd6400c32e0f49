// One cell of the text screen: a Shift-JIS character code and its attribute
// (colour in bits 0-3, 0x100 blink, 0x200 reverse, 0x400 underline).
#pragma once

#include <cstdint>

constexpr std::uint16_t normal_attribute = 15;

enum class CellKind : std::uint8_t { single, wide_left, wide_right };

struct Cell {
    std::uint16_t code = ' ';  // one byte, or lead << 8 | trail
    std::uint16_t attribute = normal_attribute;
    CellKind kind = CellKind::single;
    bool operator==(const Cell&) const = default;
};
