// The image file and every read, write and flush of it. All writes and
// flushes pass through image_write and image_flush, which tell the I/O
// observer first and never write past the end of the file (an image never
// grows); the callers check against the volume's own bounds first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ImageFile {
    int fd = -1;
    std::uint64_t size = 0;  // bytes in the file when it was opened or last checked
    bool writable = false;
};

// False with the reason in why (and errno in *error_number) when the file
// cannot be opened or is not a regular file.
bool open_image_file(const std::string& path, bool writable, ImageFile& file, std::string& why, int& error_number);
void close_image_file(ImageFile& file);

// Reads exactly size bytes at offset; a range past the end of the file fails.
bool image_read(const ImageFile& file, std::uint64_t offset, void* buffer, std::size_t size, std::string& why,
                int& error_number);
// Writes exactly size bytes at offset inside the file; the observer may refuse.
bool image_write(const ImageFile& file, std::uint64_t offset, const void* data, std::size_t size, std::string& why,
                 int& error_number);
bool image_flush(const ImageFile& file, std::string& why, int& error_number);
