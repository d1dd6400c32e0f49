// The partition tables. An IBM master boot record is taken by its signature
// and its FAT type bytes; a PC-98 table (the sector after the loader) by
// entries whose start address leads to a sane boot sector. The addresses of a
// PC-98 table need the disk's geometry: from the container's header, or, for
// a raw image, the first of the usual geometries that leads to one.
#include "image/partition_table.h"

#include <vector>

namespace {

struct Candidate {
    std::uint64_t offset = 0;  // from the disk's start
    std::uint64_t room = 0;    // bytes the entry may use
};

struct Geometry {
    std::uint32_t sector_size, sectors_per_track, heads;
};

// Geometries of PC-98 hard disks, tried in this order on raw images.
constexpr Geometry usual_geometries[] = {
    {512, 17, 8}, {512, 33, 8}, {512, 63, 16}, {512, 32, 8}, {512, 25, 8}, {512, 17, 4}, {512, 17, 6},
    {512, 63, 8}, {256, 33, 8}, {256, 32, 8},  {256, 33, 4}, {256, 17, 8}, {256, 16, 8},
};

bool fail(std::string& why, int& error_number, const std::string& what) {
    why = what;
    error_number = EIO;
    return false;
}

// The layout of a sane boot sector at disk offset offset, room bytes long.
bool volume_at(const ImageFile& file, const ImageContainer& c, std::uint64_t offset, std::uint64_t room,
               FatLayout& layout, std::string& why) {
    if (offset >= c.disk_size || c.disk_size - offset < boot_sector_bytes) {
        why = "it starts past the end of the disk";
        return false;
    }
    if (room > c.disk_size - offset) room = c.disk_size - offset;
    std::uint8_t sector[boot_sector_bytes];
    int ignored = 0;
    if (!image_read(file, c.disk_offset + offset, sector, sizeof sector, why, ignored)) return false;
    return read_boot_sector(sector, room, layout, why);
}

std::vector<Candidate> ibm_candidates(const ImageFile& file, const ImageContainer& c) {
    std::vector<Candidate> found;
    std::uint8_t record[512];
    std::string why;
    int ignored = 0;
    if (c.disk_size < sizeof record || !image_read(file, c.disk_offset, record, sizeof record, why, ignored))
        return found;
    if (record[510] != 0x55 || record[511] != 0xAA) return found;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* entry = record + 446 + 16 * i;
        const std::uint8_t type = entry[4];
        if (type != 0x01 && type != 0x04 && type != 0x06 && type != 0x0E) continue;
        found.push_back({read_le32(entry + 8) * 512ULL, read_le32(entry + 12) * 512ULL});
    }
    return found;
}

std::vector<Candidate> pc98_candidates(const ImageFile& file, const ImageContainer& c, const Geometry& g) {
    std::vector<Candidate> found;
    std::vector<std::uint8_t> table(g.sector_size);
    std::string why;
    int ignored = 0;
    if (c.disk_size < 2ULL * g.sector_size ||
        !image_read(file, c.disk_offset + g.sector_size, table.data(), table.size(), why, ignored))
        return found;
    const std::uint64_t track = static_cast<std::uint64_t>(g.sectors_per_track) * g.sector_size;
    for (std::size_t at = 0; at + 32 <= table.size(); at += 32) {
        const std::uint8_t* entry = table.data() + at;
        if (entry[0] == 0 && entry[1] == 0) continue;
        const std::uint64_t start_cylinder = read_le16(entry + 10), end_cylinder = read_le16(entry + 14);
        const std::uint64_t start = (start_cylinder * g.heads + entry[9]) * track + entry[8] * 1ULL * g.sector_size;
        // The end address may name only its cylinder: the volume must end within that cylinder.
        const std::uint64_t end = (end_cylinder + 1) * g.heads * track;
        found.push_back({start, end > start ? end - start : 0});
    }
    return found;
}

// The sane volumes among candidates, in table order; reason: why the first
// rejected one was rejected.
std::vector<VolumePlace> sane_places(const ImageFile& file, const ImageContainer& c,
                                     const std::vector<Candidate>& candidates, std::string& reason) {
    std::vector<VolumePlace> places;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        VolumePlace place;
        std::string why;
        if (volume_at(file, c, candidates[i].offset, candidates[i].room, place.layout, why)) {
            place.offset = c.disk_offset + candidates[i].offset;
            places.push_back(place);
        } else if (reason.empty()) {
            reason = "table entry " + std::to_string(i + 1) + ": " + why;
        }
    }
    return places;
}

std::vector<VolumePlace> pc98_places(const ImageFile& file, const ImageContainer& c, std::string& reason) {
    if (c.sector_size != 0) {
        const Geometry g{c.sector_size, c.sectors_per_track, c.heads};
        return sane_places(file, c, pc98_candidates(file, c, g), reason);
    }
    for (const Geometry& g : usual_geometries) {
        std::string ignored;
        std::vector<VolumePlace> places = sane_places(file, c, pc98_candidates(file, c, g), ignored);
        if (!places.empty()) return places;
    }
    return {};
}

}  // namespace

bool locate_fat_volume(const ImageFile& file, const ImageContainer& c, int partition, VolumePlace& place,
                       std::string& why, int& error_number) {
    FatLayout whole;
    std::string whole_why;
    const bool whole_sane = volume_at(file, c, 0, c.disk_size, whole, whole_why);
    std::uint8_t first = 0;
    int ignored = 0;
    if (c.disk_size > 0) image_read(file, c.disk_offset, &first, 1, why, ignored);
    const bool jumps = first == 0xEB || first == 0xE9;

    std::string reason;
    std::vector<VolumePlace> places;
    const char* scheme = "";
    if (!(whole_sane && jumps)) {
        places = sane_places(file, c, ibm_candidates(file, c), reason);
        scheme = "IBM";
        if (places.empty()) {
            places = pc98_places(file, c, reason);
            scheme = "PC-98";
        }
    }
    if (places.empty() && whole_sane) {
        if (partition > 1)
            return fail(why, error_number,
                        "partition " + std::to_string(partition) + ": the image holds one volume, no partitions");
        place.offset = c.disk_offset;
        place.layout = whole;
        place.whole_disk = true;
        return true;
    }
    if (places.empty()) {
        if (!reason.empty()) return fail(why, error_number, "no FAT volume found: " + reason);
        return fail(why, error_number, "no FAT volume found: " + whole_why);
    }
    const std::size_t index = partition <= 0 ? 0 : static_cast<std::size_t>(partition - 1);
    if (index >= places.size())
        return fail(why, error_number,
                    "partition " + std::to_string(partition) + ": the table has " + std::to_string(places.size()) +
                        " FAT partition" + (places.size() == 1 ? "" : "s"));
    place = places[index];
    place.where =
        std::string(scheme) + " partition " + std::to_string(index + 1) + " of " + std::to_string(places.size());
    return true;
}
