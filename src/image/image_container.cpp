// Container detection. A FDI/HDI header is taken when its first field is 0
// and its header size is plausible (a raw disk starts with boot code, whose
// first bytes are never four zeros); an NHD header by its signature. Once
// taken, a header that does not fit the file is an error, not a raw image.
#include "image/image_container.h"

#include <cstring>

#include "image/boot_sector.h"

namespace {

// Enough bytes to reach the last NHD field read below, at 0x11C. It serves both as the size of the
// probe buffer and as the smallest header size an NHD file may give.
constexpr std::size_t nhd_header_bytes = 0x120;
constexpr char nhd_signature[] = "T98HDDIMAGE.R0";

// Accepts powers of two from 128 to 4096. size & (size - 1) clears the lowest set bit: 512 & 511
// is 0, but 768 & 767 leaves 512, so 768 is refused.
bool sector_size_ok(std::uint32_t size) { return size >= 128 && size <= 4096 && (size & (size - 1)) == 0; }

bool lying(std::string& why, int& error_number, const std::string& what) {
    why = what;
    error_number = EIO;
    return false;
}

// Expects the geometry and disk_size in c to be filled in already, and sets disk_offset only when
// every check has passed.
bool check_geometry(const char* kind, std::uint64_t header_size, const ImageFile& file, ImageContainer& c,
                    std::string& why, int& error_number) {
    if (!sector_size_ok(c.sector_size))
        return lying(why, error_number,
                     std::string("the ") + kind + " header gives " + std::to_string(c.sector_size) + "-byte sectors");
    // These limits also keep the product of all four fields, at most about 1.7e13, well inside 64
    // bits.
    if (c.sectors_per_track == 0 || c.heads == 0 || c.cylinders == 0 || c.sectors_per_track > 255 || c.heads > 255 ||
        c.cylinders > 65535)
        return lying(why, error_number,
                     std::string("the ") + kind + " header gives an impossible geometry (" +
                         std::to_string(c.cylinders) + " cylinders, " + std::to_string(c.heads) + " heads, " +
                         std::to_string(c.sectors_per_track) + " sectors per track)");
    // The disk may be smaller than the space after the header, but not larger. A file of 1265664
    // bytes with a 4096-byte header has room for 1261568 bytes of disk.
    if (header_size > file.size || c.disk_size > file.size - header_size)
        return lying(why, error_number,
                     std::string("the ") + kind + " header gives " + std::to_string(c.disk_size) +
                         " bytes of disk after a " + std::to_string(header_size) + "-byte header, but the file has " +
                         std::to_string(file.size) + " bytes");
    c.disk_offset = header_size;
    return true;
}

}  // namespace

bool detect_container(const ImageFile& file, ImageContainer& container, std::string& why, int& error_number) {
    // Work goes into a local copy, so the caller's container is untouched when a header is
    // rejected.
    ImageContainer c;
    c.disk_size = file.size;
    std::uint8_t header[nhd_header_bytes] = {};
    // A file shorter than the buffer is read as far as it goes; the tests on have below keep
    // missing fields from being taken as header data.
    const std::size_t have = file.size < sizeof header ? static_cast<std::size_t>(file.size) : sizeof header;
    if (!image_read(file, 0, header, have, why, error_number)) return false;

    if (have >= nhd_header_bytes && std::memcmp(header, nhd_signature, sizeof nhd_signature - 1) == 0) {
        c.kind = ContainerKind::nhd;
        const std::uint64_t header_size = read_le32(header + 0x110);
        c.cylinders = read_le32(header + 0x114);
        c.heads = read_le16(header + 0x118);
        c.sectors_per_track = read_le16(header + 0x11A);
        c.sector_size = read_le16(header + 0x11C);
        // A huge cylinder count can make this product wrap, but check_geometry refuses more than
        // 65535 cylinders before it looks at disk_size.
        c.disk_size = static_cast<std::uint64_t>(c.cylinders) * c.heads * c.sectors_per_track * c.sector_size;
        if (header_size < nhd_header_bytes)
            return lying(why, error_number, "the NHD header gives a header size of " + std::to_string(header_size));
        if (!check_geometry("NHD", header_size, file, c, why, error_number)) return false;
        container = c;
        return true;
    }

    if (have >= 32 && read_le32(header) == 0) {
        const std::uint64_t header_size = read_le32(header + 8);
        // A header size outside this range means the leading zeros were not a header, and the file
        // falls through to raw. Past this point a mismatch is an error.
        if (header_size >= 32 && header_size < file.size) {
            c.kind = ContainerKind::fdi_hdi;
            const std::uint64_t data_size = read_le32(header + 12);
            c.sector_size = read_le32(header + 16);
            c.sectors_per_track = read_le32(header + 20);
            c.heads = read_le32(header + 24);
            c.cylinders = read_le32(header + 28);
            c.disk_size = data_size;
            if (!check_geometry("FDI/HDI", header_size, file, c, why, error_number)) return false;
            // The data size is stated twice, directly and through the geometry, and both must
            // agree: 77 cylinders, 2 heads and 8 sectors of 1024 bytes make 1261568.
            const std::uint64_t geometry_size =
                static_cast<std::uint64_t>(c.cylinders) * c.heads * c.sectors_per_track * c.sector_size;
            if (geometry_size != data_size)
                return lying(why, error_number,
                             "the FDI/HDI header gives " + std::to_string(data_size) +
                                 " bytes of data, but its geometry makes " + std::to_string(geometry_size));
            container = c;
            return true;
        }
    }
    // The geometry fields are still 0 here, which is how pc98_places knows that it must try the
    // usual geometries.
    container = c;  // raw
    return true;
}
