// The BIOS parameter block of a FAT12/FAT16 boot sector, checked before it is
// trusted, and the volume layout computed from it (byte offsets from the
// volume's first byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct FatLayout {
    std::uint32_t bytes_per_sector = 0;
    std::uint32_t sectors_per_cluster = 0;
    std::uint32_t reserved_sectors = 0;
    std::uint32_t fat_count = 0;
    std::uint32_t root_entries = 0;
    std::uint32_t total_sectors = 0;
    std::uint32_t sectors_per_fat = 0;
    int fat_bits = 0;                 // 12 or 16
    std::uint32_t cluster_count = 0;  // data clusters, numbered from 2
    std::uint64_t fat_offset = 0;     // the first FAT copy
    std::uint64_t fat_size = 0;       // bytes of one FAT copy
    std::uint64_t root_offset = 0;
    std::uint64_t root_size = 0;
    std::uint64_t data_offset = 0;
    std::uint64_t cluster_size = 0;
    std::uint64_t volume_size = 0;
};

// The little-endian fields of on-disk structures.
inline std::uint32_t read_le16(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0] | (bytes[1] << 8));
}
inline std::uint32_t read_le32(const std::uint8_t* bytes) { return read_le16(bytes) | (read_le16(bytes + 2) << 16); }
inline void write_le16(std::uint8_t* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
inline void write_le32(std::uint8_t* bytes, std::uint32_t value) {
    write_le16(bytes, value & 0xFFFF);
    write_le16(bytes + 2, value >> 16);
}

// The bytes of a boot sector read: enough for the parameter block.
constexpr std::size_t boot_sector_bytes = 64;

// Checks the parameter block in sector (boot_sector_bytes bytes) of a volume
// that may use at most room bytes of the disk, and fills layout. False with
// the reason in why ("the boot sector gives 0 bytes per sector").
bool read_boot_sector(const std::uint8_t* sector, std::uint64_t room, FatLayout& layout, std::string& why);
