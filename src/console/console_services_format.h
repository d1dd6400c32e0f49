// print_formatted: a format with arguments, written byte by byte as put_char.
#pragma once

#include "common/bounded_text.h"

template <typename... Args>
void print_formatted(const char* format, Args... args) {
    char buffer[512];
    format_text(buffer, format, args...);
    put_text(buffer);
}
