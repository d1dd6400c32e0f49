// Small tests and cuts on zero-terminated texts.
#pragma once

#include <cstring>

#include "common/bounded_text.h"

inline bool starts_with(const char* line, const char* prefix) {
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// Ends the text at its first line end, if it has one.
inline void cut_at_line_end(char* text) {
    char* line_end = std::strchr(text, '\n');
    if (line_end) *line_end = '\0';
}

// The full-width letter Ａ to Ｚ of a slot index 0 to 25.
inline void full_width_letter(int index, char (&letter)[3]) {
    constexpr const char letters[] = "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ";
    copy_text_n(letter, letters + 2 * index, 2);
}
