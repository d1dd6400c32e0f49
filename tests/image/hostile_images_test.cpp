// Images that lie: headers, partition tables and boot sectors with wrong
// fields, FAT chains that loop or leave the volume, a directory that loops,
// sizes past the end. Each opens with one English line saying what is
// wrong, or the call on the damaged file fails with one; nothing crashes or
// hangs, and the image's bytes stay as they were, also after writes that the
// damage refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "image/fat_volume.h"
#include "image/image_files.h"

namespace {

std::uint32_t le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}
void put(std::string& bytes, std::size_t at, int width, std::uint32_t value) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Where things are in the FAT16 volume at offset, read from its boot sector.
struct Places {
    std::size_t volume, sector, fat, fat_size, fats, root, data, cluster;
    explicit Places(const std::string& image, std::size_t offset) : volume(offset) {
        sector = le(image, offset + 11, 2);
        cluster = sector * static_cast<std::uint8_t>(image[offset + 13]);
        fat = offset + le(image, offset + 14, 2) * sector;
        fats = static_cast<std::uint8_t>(image[offset + 16]);
        fat_size = le(image, offset + 22, 2) * sector;
        root = fat + fats * fat_size;
        data = root + (le(image, offset + 17, 2) * 32 + sector - 1) / sector * sector;
    }
    // The root entry named name (11 bytes).
    std::size_t entry(const std::string& image, const char* name) const {
        for (std::size_t at = root; at < data; at += 32)
            if (image.compare(at, 11, name) == 0) return at;
        ADD_FAILURE() << "no entry " << name;
        return root;
    }
    void set_fat(std::string& image, std::uint32_t cluster_number, std::uint32_t value) const {
        for (std::size_t copy = 0; copy < fats; ++copy)
            put(image, fat + copy * fat_size + 2 * cluster_number, 2, value);
    }
};

using Patch = std::function<void(std::string& image, const Places& at)>;

struct Hostile {
    const char* name;
    const char* kind;  // of make_image.py: hdi_pc98_512 (FAT16), nhd_two_partitions or ibm_two_partitions
    int partition;
    Patch patch;
    const char* path;           // the call that fails: reading (or listing) this path; nullptr: fat_open fails
    const char* expected;       // a part of the error line
    bool write_refused = true;  // replacing the file at path fails too (not when only its size lies)
};

std::uint32_t first_cluster(const std::string& image, const Places& at, const char* name) {
    return le(image, at.entry(image, name) + 26, 2);
}

const Hostile hostile[] = {
    {"looping chain", "hdi_pc98_512", 0,
     [](std::string& i, const Places& at) {
         const std::uint32_t first = first_cluster(i, at, "BIG     BIN");
         at.set_fat(i, le(i, at.fat + 2 * first, 2), first);
     },
     "BIG.BIN", "loops"},
    {"chain past the volume", "hdi_pc98_512", 0,
     [](std::string& i, const Places& at) { at.set_fat(i, first_cluster(i, at, "BIG     BIN"), 0xFFF0); }, "BIG.BIN",
     "outside the volume"},
    {"chain into a free cluster", "hdi_pc98_512", 0,
     [](std::string& i, const Places& at) {
         at.set_fat(i, le(i, at.fat + 2 * first_cluster(i, at, "BIG     BIN"), 2), 0);
     },
     "BIG.BIN", "free cluster"},
    {"size past the end", "hdi_pc98_512", 0,
     [](std::string& i, const Places& at) { put(i, at.entry(i, "BIG     BIN") + 28, 4, 0xFFFFFF00); }, "BIG.BIN",
     "exceeds the volume", false},
    {"size without clusters", "hdi_pc98_512", 0,
     [](std::string& i, const Places& at) { put(i, at.entry(i, "HELLO   TXT") + 26, 2, 0); }, "HELLO.TXT",
     "no clusters", false},
    {"directory loop", "hdi_pc98_512", 0,
     [](std::string& i, const Places& at) {
         const std::uint32_t first = first_cluster(i, at, "DATA       ");
         at.set_fat(i, first, first);
     },
     "DATA\\VEMRO.DAT", "loops"},
    {"directory past the volume", "hdi_pc98_512", 0,
     [](std::string& i, const Places& at) { put(i, at.entry(i, "DATA       ") + 26, 2, 0xFFF0); }, "DATA\\VEMRO.DAT",
     "outside the volume"},
    {"zero bytes per sector", "hdi_pc98_512", 0, [](std::string& i, const Places& at) { put(i, at.volume + 11, 2, 0); },
     nullptr, "0 bytes per sector"},
    {"odd bytes per sector", "hdi_pc98_512", 0,
     [](std::string& i, const Places& at) { put(i, at.volume + 11, 2, 3000); }, nullptr, "3000 bytes per sector"},
    {"sectors per cluster not a power of two", "hdi_pc98_512", 0,
     [](std::string& i, const Places& at) { i[at.volume + 13] = 3; }, nullptr, "sectors per cluster"},
    {"no FAT", "hdi_pc98_512", 0, [](std::string& i, const Places& at) { i[at.volume + 16] = 0; }, nullptr, "0 FATs"},
    {"no reserved sector", "hdi_pc98_512", 0, [](std::string& i, const Places& at) { put(i, at.volume + 14, 2, 0); },
     nullptr, "no reserved sector"},
    {"volume larger than its partition", "hdi_pc98_512", 0,
     [](std::string& i, const Places& at) {
         put(i, at.volume + 19, 2, 0);
         put(i, at.volume + 32, 4, 0x7FFFFFFF / 512);
     },
     nullptr, "are there"},
    {"FAT too small", "hdi_pc98_512", 0, [](std::string& i, const Places& at) { put(i, at.volume + 22, 2, 1); },
     nullptr, "too small"},
    {"HDI data past the end of the file", "hdi_pc98_512", 0,
     [](std::string& i, const Places&) { put(i, 12, 4, 0x7FFFFFFF); }, nullptr, "header gives"},
    {"HDI zero-size sectors", "hdi_pc98_512", 0, [](std::string& i, const Places&) { put(i, 16, 4, 0); }, nullptr,
     "0-byte sectors"},
    {"HDI geometry against its data size", "hdi_pc98_512", 0, [](std::string& i, const Places&) { put(i, 28, 4, 299); },
     nullptr, "geometry makes"},
    {"NHD cylinders past the end", "nhd_two_partitions", 0,
     [](std::string& i, const Places&) { put(i, 0x114, 4, 60000); }, nullptr, "header gives"},
    {"PC-98 partition past the end", "hdi_pc98_512", 0,
     [](std::string& i, const Places&) { put(i, 4096 + 512 + 10, 2, 60000); }, nullptr, "past the end of the disk"},
    {"PC-98 partition beyond the table", "nhd_two_partitions", 3, [](std::string&, const Places&) {}, nullptr,
     "partition 3: the table has 2 FAT partitions"},
    {"IBM partition past the end", "ibm_two_partitions", 2,
     [](std::string& i, const Places&) { put(i, 446 + 16 + 8, 4, 0x7FFFFFF0); }, nullptr,
     "partition 2: the table has 1 FAT partition"},
    {"image cut short", "hdi_pc98_512", 0, [](std::string& i, const Places&) { i.resize(i.size() / 2); }, nullptr,
     "header gives"},
    {"empty file", "hdi_pc98_512", 0, [](std::string& i, const Places&) { i.clear(); }, nullptr, "no FAT volume found"},
};

class HostileImages : public testing::TestWithParam<Hostile> {};

void PrintTo(const Hostile& h, std::ostream* out) { *out << h.name; }

TEST_P(HostileImages, FailWithOneLineAndChangeNothing) {
    const Hostile h = GetParam();
    ScratchImage disk;
    ASSERT_TRUE(disk.make({h.kind, 1, 512}));
    disk.mcopy_in("HELLO.TXT", "hello\r\n");
    disk.mcopy_in("BIG.BIN", pattern_bytes(30000, 7));
    disk.mtools("mmd", "::DATA");
    disk.mcopy_in("DATA/VEMRO.DAT", "data\r\n");
    std::string image = disk.bytes();
    h.patch(image, Places(image, disk.offset));
    write_host_file(disk.image, image);

    std::string error;
    FatVolume* volume = fat_open(disk.image.string(), h.partition, true, error);
    if (!h.path) {
        EXPECT_EQ(volume, nullptr);
        EXPECT_NE(error.find(h.expected), std::string::npos) << error;
        if (volume) fat_close(volume);
    } else {
        ASSERT_NE(volume, nullptr) << error;
        std::string bytes;
        std::vector<FatEntry> entries;
        EXPECT_TRUE(fat_list(volume, "", entries, error)) << error;
        EXPECT_FALSE(fat_read(volume, h.path, bytes, error));
        EXPECT_NE(error.find(h.expected), std::string::npos) << error;
        EXPECT_EQ(fat_last_errno(), EIO);
        // Writes the damage stands in the way of are refused before anything is written.
        if (h.write_refused) {
            EXPECT_FALSE(fat_write(volume, h.path, "new", 0, 0, FatWriteMode::create_or_replace, error));
            EXPECT_NE(error.find(h.expected), std::string::npos) << error;
        }
        fat_close(volume);
    }
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(error.rfind(disk.image.string() + ": ", 0), 0u) << error;
    EXPECT_TRUE(disk.bytes() == image) << "the image changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileImages, testing::ValuesIn(hostile),
                         [](const testing::TestParamInfo<Hostile>& p) {
                             std::string name;
                             for (const char* c = p.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace

// A damaged directory that names one file twice, and two files that share
// their clusters: a change of such a name is refused, so that the name never
// gives the other entry afterwards; a rename over a file that shares the
// renamed file's clusters frees none of them.
TEST(HostileImages, ANameHeldTwiceIsNotChangedAndSharedClustersStay) {
    ScratchImage disk;
    ASSERT_TRUE(disk.make({"hdi_pc98_512", 1, 512}));
    disk.mcopy_in("HELLO.TXT", "hello\r\n");
    disk.mcopy_in("OTHER.TXT", "other\r\n");
    disk.mcopy_in("BIG.BIN", pattern_bytes(3000, 7));
    std::string image = disk.bytes();
    const Places at(image, disk.offset);
    image.replace(at.entry(image, "BIG     BIN"), 11, "HELLO   TXT");
    write_host_file(disk.image, image);

    std::string error, bytes;
    FatVolume* volume = fat_open(disk.image.string(), 0, true, error);
    ASSERT_NE(volume, nullptr) << error;
    EXPECT_FALSE(fat_write(volume, "HELLO.TXT", "new", 0, 0, FatWriteMode::create_or_replace, error));
    EXPECT_NE(error.find("twice"), std::string::npos) << error;
    EXPECT_FALSE(fat_rename(volume, "OTHER.TXT", "HELLO.TXT", true, error));
    EXPECT_FALSE(fat_delete(volume, "HELLO.TXT", error));
    fat_close(volume);
    EXPECT_TRUE(disk.bytes() == image) << "the image changed";

    // OTHER.TXT's entry names HELLO.TXT's clusters: renaming HELLO.TXT over it keeps them.
    const std::size_t second = image.find("HELLO   TXT", at.entry(image, "HELLO   TXT") + 32);
    ASSERT_LT(second, at.data);
    image.replace(second, 11, "GONE    BIN");
    put(image, at.entry(image, "OTHER   TXT") + 26, 2, first_cluster(image, at, "HELLO   TXT"));
    write_host_file(disk.image, image);
    volume = fat_open(disk.image.string(), 0, true, error);
    ASSERT_NE(volume, nullptr) << error;
    ASSERT_TRUE(fat_rename(volume, "HELLO.TXT", "OTHER.TXT", true, error)) << error;
    ASSERT_TRUE(fat_read(volume, "OTHER.TXT", bytes, error)) << error;
    EXPECT_EQ(bytes, "hello\r\n");
    fat_close(volume);
}
