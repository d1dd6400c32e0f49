// Writes all bytes to a file descriptor, again after an interruption.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

// False when a write fails or writes nothing.
inline bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}
