// Each kind of image, made by Debian's tools where they can and by the
// tests' own maker where they cannot: what mtools put in, we read byte for
// byte; what we write (new, replaced, renamed, deleted, in a subdirectory),
// mtools reads byte for byte, beside a long name and a label kept untouched;
// fsck.fat (or the maker's check) finds nothing; nothing outside the volume
// changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "image/fat_volume.h"
#include "image/image_files.h"

namespace {

// Each row gives the kind's name, the partition to open and the sector size that fat_describe must
// report. nhd_two_partitions has two rows, so that each of its partitions is opened and written in
// a run of its own, on an image made afresh.
const ImageKind kinds[] = {
    {"floppy_1440", 0, 512},
    {"pc98_2hd", 0, 1024},
    {"pc98_2hd_fdi", 0, 1024},
    {"superfloppy_fat16_2048", 0, 2048},
    {"superfloppy_fat16_4096", 0, 4096},
    {"floppy_256", 0, 256},
    {"ibm_two_partitions", 2, 512},
    {"raw_pc98", 0, 512},
    {"hdi_pc98_512", 0, 512},
    {"hdi_pc98_256", 0, 256},
    {"nhd_two_partitions", 1, 512},
    {"nhd_two_partitions", 2, 512},
};

class ImageKinds : public testing::TestWithParam<ImageKind> {};

// The names are sorted so that the comparison does not depend on the order of the entries in the
// directory.
std::vector<std::string> names_of(const std::vector<FatEntry>& entries) {
    std::vector<std::string> names;
    for (const FatEntry& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(ImageKinds, ReadsWhatMtoolsWroteAndWritesWhatMtoolsAndFsckAccept) {
    const ImageKind kind = GetParam();
    ScratchImage disk;
    ASSERT_TRUE(disk.make(kind));
    // The numbers given to pattern_bytes differ from file to file, so a mix-up between two files
    // shows as different content as well as a different length.
    const std::string hello = "HELLO\r\n", big = pattern_bytes(20000, 1), data = pattern_bytes(3000, 2),
                      long_named = "kept as it is\r\n";
    disk.mcopy_in("HELLO.TXT", hello);
    disk.mcopy_in("BIG.BIN", big);
    disk.mtools("mmd", "::DATA");
    disk.mcopy_in("DATA/VEMRO.DAT", data);
    disk.mcopy_in("Long File Name.txt", long_named);
    disk.mtools("mlabel", "::TESTLABEL");
    // Taken after the last mtools command and before our own code opens the image, so every
    // difference found at the end comes from the volume code.
    const std::string before = disk.bytes();

    std::string error;
    FatVolume* volume = fat_open(disk.image.string(), kind.partition, true, error);
    ASSERT_NE(volume, nullptr) << error;
    EXPECT_NE(fat_describe(volume).find(std::to_string(kind.sector_size) + "-byte sectors"), std::string::npos)
        << fat_describe(volume);

    std::vector<FatEntry> entries;
    ASSERT_TRUE(fat_list(volume, "", entries, error)) << error;
    // The long name is listed by its short form LONGFI~1.TXT, and the label is not listed at all.
    EXPECT_EQ(names_of(entries), (std::vector<std::string>{"BIG.BIN", "DATA", "HELLO.TXT", "LONGFI~1.TXT"}));
    std::string bytes;
    ASSERT_TRUE(fat_read(volume, "HELLO.TXT", bytes, error)) << error;
    EXPECT_EQ(bytes, hello);
    // Lower case must find BIG.BIN too; the next read adds a leading backslash and a subdirectory.
    ASSERT_TRUE(fat_read(volume, "big.bin", bytes, error)) << error;
    EXPECT_EQ(bytes, big);
    ASSERT_TRUE(fat_read(volume, "\\DATA\\VEMRO.DAT", bytes, error)) << error;
    EXPECT_EQ(bytes, data);
    FatEntry entry;
    ASSERT_TRUE(fat_find(volume, "DATA", entry));
    EXPECT_TRUE(entry.directory);
    EXPECT_FALSE(fat_find(volume, "TESTLABE", entry));

    const std::string fresh = pattern_bytes(9000, 3), replaced = pattern_bytes(5000, 4), load = pattern_bytes(700, 5),
                      moved = pattern_bytes(40000, 6);
    // EXPECT and not ASSERT: a failed write is reported with its path, and the remaining steps
    // still run.
    const auto write = [&](const char* path, const std::string& content) {
        EXPECT_TRUE(fat_write(volume, path, content, 0x5A94, 0x6000, FatWriteMode::create_or_replace, error))
            << path << ": " << error;
    };
    write("NEW.TXT", fresh);
    // The replacements go both ways: HELLO.TXT grows from 7 to 5000 bytes, and VEMRO.DAT below
    // shrinks from 3000 to 7.
    write("HELLO.TXT", replaced);
    write("DATA\\VEMRO.DAT", hello);
    write("data\\load.sys", load);
    write("TEMP.BIN", moved);
    write("GONE.TXT", "to be deleted");
    // A file without content has to be created as well; mtools must find it later and read zero
    // bytes.
    write("EMPTY.TXT", "");
    EXPECT_TRUE(fat_rename(volume, "NEW.TXT", "RENAMED.TXT", false, error)) << error;
    // BIG.BIN exists, so this rename passes true to take its place; the other two have a free
    // target and pass false.
    EXPECT_TRUE(fat_rename(volume, "TEMP.BIN", "BIG.BIN", true, error)) << error;
    // The new path has no directory, so the entry moves from DATA to the root.
    EXPECT_TRUE(fat_rename(volume, "DATA\\LOAD.SYS", "LOAD.SYS", false, error)) << error;
    EXPECT_TRUE(fat_delete(volume, "GONE.TXT", error)) << error;
    EXPECT_TRUE(fat_set_attributes(volume, "LOAD.SYS", fat_read_only | fat_hidden, error)) << error;
    // fat_close takes no error text, so a failure to write the changes out is reported here.
    // mtools reads the image file only after both calls.
    EXPECT_TRUE(fat_flush(volume, error)) << error;
    fat_close(volume);

    // mtools takes forward slashes where our own paths above use backslashes. The long-named file
    // is in the table although we never wrote it: its content must have survived the changes
    // around it.
    const std::pair<const char*, std::string> expected[] = {
        {"RENAMED.TXT", fresh}, {"HELLO.TXT", replaced}, {"DATA/VEMRO.DAT", hello},
        {"LOAD.SYS", load},     {"BIG.BIN", moved},      {"Long File Name.txt", long_named},
        {"EMPTY.TXT", ""},
    };
    for (const auto& [path, content] : expected) {
        ASSERT_TRUE(disk.mcopy_out(path, bytes)) << path;
        EXPECT_EQ(bytes, content) << path;
    }
    // The old names must be gone, not just the new ones present.
    for (const char* gone : {"NEW.TXT", "TEMP.BIN", "DATA/LOAD.SYS", "GONE.TXT"})
        EXPECT_FALSE(disk.mcopy_out(gone, bytes)) << gone;
    const std::string root = disk.mdir("");
    EXPECT_NE(root.find("TESTLABEL"), std::string::npos) << root;
    EXPECT_NE(root.find("Long File Name.txt"), std::string::npos) << root;
    EXPECT_EQ(joined(disk.findings(kind.sector_size)), "");

    // Nothing outside the volume changed (the other partition, the table, the header).
    const std::string after = disk.bytes();
    // An image that grew or shrank would make the range comparisons below meaningless, so the size
    // comes first.
    ASSERT_EQ(after.size(), before.size());
    // Compares the bytes in front of the volume, which starts at disk.offset. With an offset of 0
    // the range is empty and the comparison holds.
    EXPECT_EQ(after.compare(0, disk.offset, before, 0, disk.offset), 0);
    // The changed volume must still open. The handle is used for nothing else; the sizes below
    // come from the saved bytes.
    volume = fat_open(disk.image.string(), kind.partition, false, error);
    ASSERT_NE(volume, nullptr) << error;
    // Finds the first byte behind the volume from its boot sector, read from the bytes saved
    // before our writes, so that a damaged boot sector could not shift the range compared.
    const std::size_t end = disk.offset + [&] {
        std::uint8_t boot[64];
        std::copy(before.begin() + static_cast<std::ptrdiff_t>(disk.offset),
                  before.begin() + static_cast<std::ptrdiff_t>(disk.offset + 64), boot);
        // Little-endian fields of the FAT boot sector: the 16-bit sector count at 19 and, when
        // that is 0, the 32-bit count at 32. The bytes 0x40 0x0B give 0x0B40 = 2880 sectors; times
        // 512 bytes per sector, from offset 11, that is 1474560 bytes.
        const std::uint32_t sectors16 = boot[19] | (boot[20] << 8);
        const std::uint32_t sectors =
            sectors16 ? sectors16
                      : static_cast<std::uint32_t>(boot[32] | (boot[33] << 8) | (boot[34] << 16) | (boot[35] << 24));
        return static_cast<std::size_t>(sectors) * static_cast<std::size_t>(boot[11] | (boot[12] << 8));
    }();
    fat_close(volume);
    // When the volume reaches the end of the image both ranges are empty and equal. An end beyond
    // the image would make compare throw std::out_of_range.
    EXPECT_EQ(after.compare(end, std::string::npos, before, end, std::string::npos), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageKinds, testing::ValuesIn(kinds),
                         [](const testing::TestParamInfo<ImageKind>& param) {
                             // The partition number keeps the two nhd_two_partitions rows apart,
                             // since test names in a suite must be unique. The names may hold only
                             // letters, digits and underscores, which a new kind must respect.
                             return std::string(param.param.name) + "_" + std::to_string(param.param.partition);
                         });

}  // namespace
