// The container around a disk: raw (the disk from byte 0), FDI/HDI (a
// header of eight 32-bit fields) or NHD (a signed 512-byte header). Detected
// from the content, every header field checked against the file's size.
#pragma once

#include <cstdint>
#include <string>

#include "image/image_io.h"

enum class ContainerKind { raw, fdi_hdi, nhd };

struct ImageContainer {
    ContainerKind kind = ContainerKind::raw;
    std::uint64_t disk_offset = 0;  // where the disk starts in the file
    std::uint64_t disk_size = 0;    // bytes of disk
    // Geometry from the header (0 for raw images, which have none).
    std::uint32_t sector_size = 0, sectors_per_track = 0, heads = 0, cylinders = 0;
};

// False with the reason in why when a header lies (sizes past the end of the
// file, zero or odd sector sizes); a file without a header is raw.
bool detect_container(const ImageFile& file, ImageContainer& container, std::string& why, int& error_number);
