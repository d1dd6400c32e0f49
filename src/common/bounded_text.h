// Bounded text helpers: every copy, append and format into a fixed-size
// Shift-JIS field goes through these. The size is deduced from the array, the
// result is always zero-terminated, and overflowing input is cut.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

// Copies src into a buffer of size bytes, cutting it to size - 1 bytes.
inline void copy_text(char* dst, std::size_t size, const char* src) {
    if (size == 0) return;
    std::size_t n = std::strlen(src);
    if (n > size - 1) n = size - 1;
    std::memmove(dst, src, n);
    dst[n] = '\0';
}

// Copies at most count bytes of src (fewer if src ends first).
inline void copy_text_n(char* dst, std::size_t size, const char* src, std::size_t count) {
    if (size == 0) return;
    std::size_t n = 0;
    while (n < count && n < size - 1 && src[n] != '\0') ++n;
    std::memmove(dst, src, n);
    dst[n] = '\0';
}

// Appends src to the text in dst, cutting what does not fit.
inline void append_text(char* dst, std::size_t size, const char* src) {
    std::size_t used = strnlen(dst, size);
    if (used >= size) {  // not terminated: terminate at the end and stop
        dst[size - 1] = '\0';
        return;
    }
    copy_text(dst + used, size - used, src);
}

// Formats into a buffer of size bytes; the result is cut to fit. The format
// attribute lets the compiler check every call's arguments against its format.
__attribute__((format(printf, 3, 4))) inline void format_text(char* dst, std::size_t size, const char* format, ...) {
    if (size == 0) return;
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(dst, size, format, args);
    va_end(args);
}

template <std::size_t N> inline void copy_text(char (&dst)[N], const char* src) { copy_text(dst, N, src); }

template <std::size_t N> inline void copy_text_n(char (&dst)[N], const char* src, std::size_t count) {
    copy_text_n(dst, N, src, count);
}

template <std::size_t N> inline void append_text(char (&dst)[N], const char* src) { append_text(dst, N, src); }

template <std::size_t N>
__attribute__((format(printf, 2, 3))) inline void format_text(char (&dst)[N], const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(dst, N, format, args);
    va_end(args);
}
