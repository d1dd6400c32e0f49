// The console's colours: the attribute of each escape-sequence colour 0-7
// (black, red, green, yellow, blue, magenta, cyan, white).
#pragma once

#include <cstdint>

constexpr std::uint16_t console_colours[8] = {0, 4, 2, 14, 1, 5, 3, 15};

// Console attribute of an escape-sequence colour code (30-37, 40-47; else 15).
inline std::int16_t colour_attribute(std::int16_t colour_code) {
    if (colour_code >= 30 && colour_code <= 37) return static_cast<std::int16_t>(console_colours[colour_code - 30]);
    if (colour_code >= 40 && colour_code <= 47)
        return static_cast<std::int16_t>(console_colours[colour_code - 40] + 512);
    return 15;
}
