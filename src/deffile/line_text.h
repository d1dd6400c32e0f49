// Small tests and conversions on lines read from the definition file, the
// fast-start file and the option file.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/text.h"

// Lines are read in pieces of at most 127 characters, 79 inside a block.
constexpr std::size_t line_piece_size = 128;
constexpr std::size_t block_piece_size = 80;

// True when the line is the marker and nothing else: the marker followed by
// the line end, or by the end of the file.
inline bool is_whole_line(const char* line, const char* marker) {
    const std::size_t n = std::strlen(marker);
    if (std::strncmp(line, marker, n) != 0) return false;
    return line[n] == '\0' || (line[n] == '\n' && line[n + 1] == '\0');
}

// True at the line end of a line read, or at the end of the text.
inline bool is_line_end(char c) { return c == '\n' || c == '\0'; }

inline bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The standard decimal conversion: leading white space, an optional sign,
// digits up to the first other character. Wraps instead of overflowing.
inline std::int32_t read_decimal(const char* text) {
    while (is_white_space(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

// An unsigned decimal number into 32 bits: leading white space, then digits
// up to the first other character; no sign, so "-5" reads as 0.
inline std::uint32_t read_unsigned_decimal(const char* text) {
    while (is_white_space(*text)) ++text;
    std::uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    return value;
}
