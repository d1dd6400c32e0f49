// Checks a FAT12/FAT16 parameter block field by field and derives the
// layout. Nothing beyond the block is required: old PC-98 boot sectors lack
// the 0x55 0xAA signature and the file-system text.
#include "image/boot_sector.h"

namespace {

// Subtracting 1 flips the lowest set bit and all bits below it, so the AND is zero only when a
// single bit was set (8 & 7 = 0, but 12 & 11 = 8). Zero is ruled out separately.
bool power_of_two(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

bool refuse(std::string& why, const std::string& what) {
    why = "the boot sector " + what;
    return false;
}

}  // namespace

// Works on a local copy, so the caller's layout stays untouched when a check fails. The checks run
// before the arithmetic that relies on them: the divisions below need sizes that are not zero.
bool read_boot_sector(const std::uint8_t* sector, std::uint64_t room, FatLayout& layout, std::string& why) {
    FatLayout l;
    l.bytes_per_sector = read_le16(sector + 11);
    l.sectors_per_cluster = sector[13];
    l.reserved_sectors = read_le16(sector + 14);
    l.fat_count = sector[16];
    l.root_entries = read_le16(sector + 17);
    l.total_sectors = read_le16(sector + 19);
    // The 16-bit count is zero when the volume has too many sectors for it; the 32-bit field then
    // holds the number.
    if (l.total_sectors == 0) l.total_sectors = read_le32(sector + 32);
    l.sectors_per_fat = read_le16(sector + 22);

    if (!power_of_two(l.bytes_per_sector) || l.bytes_per_sector < 128 || l.bytes_per_sector > 4096)
        return refuse(why, "gives " + std::to_string(l.bytes_per_sector) + " bytes per sector");
    if (!power_of_two(l.sectors_per_cluster) || l.bytes_per_sector * l.sectors_per_cluster > 65536)
        return refuse(why, "gives " + std::to_string(l.sectors_per_cluster) + " sectors per cluster");
    if (l.reserved_sectors == 0) return refuse(why, "gives no reserved sector");
    if (l.fat_count != 1 && l.fat_count != 2) return refuse(why, "gives " + std::to_string(l.fat_count) + " FATs");
    if (l.root_entries == 0) return refuse(why, "gives no root directory (FAT32 is not supported)");
    if (l.sectors_per_fat == 0) return refuse(why, "gives 0 sectors per FAT");

    // 64 bits wide, so that the products below cannot overflow.
    const std::uint64_t bps = l.bytes_per_sector;
    l.fat_offset = l.reserved_sectors * bps;
    l.fat_size = l.sectors_per_fat * bps;
    l.root_offset = l.fat_offset + l.fat_count * l.fat_size;
    // Rounded up to whole sectors: 100 entries take 3200 bytes, which become 3584 (7 sectors) at
    // 512 bytes per sector.
    l.root_size = (l.root_entries * 32ULL + bps - 1) / bps * bps;
    l.data_offset = l.root_offset + l.root_size;
    l.cluster_size = bps * l.sectors_per_cluster;
    l.volume_size = static_cast<std::uint64_t>(l.total_sectors) * bps;
    if (l.volume_size > room)
        return refuse(why, "gives a volume of " + std::to_string(l.volume_size) + " bytes, but only " +
                               std::to_string(room) + " are there");
    // Must come before the subtraction below, which is unsigned and would wrap to a huge number.
    if (l.data_offset >= l.volume_size)
        return refuse(why, "leaves no room for data in its " + std::to_string(l.total_sectors) + " sectors");
    // The division drops a last, incomplete cluster.
    const std::uint64_t clusters = (l.volume_size - l.data_offset) / l.cluster_size;
    if (clusters == 0) return refuse(why, "leaves no room for a cluster");
    if (clusters >= 65525)
        return refuse(why, "gives " + std::to_string(clusters) + " clusters (FAT32 is not supported)");
    l.cluster_count = static_cast<std::uint32_t>(clusters);
    // The cluster count alone decides the FAT type: 4084 clusters still mean 12 bits, 4085 mean
    // 16.
    l.fat_bits = clusters < 4085 ? 12 : 16;
    // Entries 0 and 1 belong to no cluster, hence the 2 extra, and the bits are rounded up to
    // bytes: 3 clusters at 12 bits need 5 entries, 60 bits, so 8 bytes.
    const std::uint64_t fat_needed = ((l.cluster_count + 2ULL) * static_cast<std::uint64_t>(l.fat_bits) + 7) / 8;
    if (fat_needed > l.fat_size)
        return refuse(why, "gives a FAT of " + std::to_string(l.fat_size) + " bytes, too small for " +
                               std::to_string(l.cluster_count) + " clusters");
    layout = l;
    return true;
}
