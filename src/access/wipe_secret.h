// Wiping of buffers that held a secret (a typed password). The writes go
// through a volatile pointer, so the compiler cannot drop them as dead stores
// before the buffer goes out of scope.
#pragma once

#include <cstddef>

inline void wipe_secret(void* buffer, std::size_t size) {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(buffer);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

template <std::size_t N> inline void wipe_secret(char (&buffer)[N]) { wipe_secret(buffer, N); }
