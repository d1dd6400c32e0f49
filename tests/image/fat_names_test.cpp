// Names as MS-DOS writes them and the refusals of the volume calls: invalid
// 8.3 names, upper-casing, Shift-JIS (a lead byte 0xE5 stored as 0x05, a
// second byte that is a backslash or a letter), and the errno of each
// refusal, with the image unchanged after every refusal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "image/fat_volume.h"
#include "image/image_files.h"

namespace {

struct Floppy : testing::Test {
    ScratchImage disk;
    FatVolume* volume = nullptr;
    std::string error;

    void SetUp() override {
        ASSERT_TRUE(disk.make({"floppy_1440", 0, 512}));
        disk.mcopy_in("HELLO.TXT", "hello\r\n");
        disk.mcopy_in("RO.TXT", "read-only\r\n");
        disk.mtools("mattrib", "+r ::RO.TXT");
        disk.mtools("mmd", "::DATA");
        volume = fat_open(disk.image.string(), 0, true, error);
        ASSERT_NE(volume, nullptr) << error;
    }
    void TearDown() override { fat_close(volume); }

    bool write(const std::string& path, const std::string& bytes, FatWriteMode mode = FatWriteMode::create_or_replace) {
        return fat_write(volume, path, bytes, 0x5A94, 0x6000, mode, error);
    }
    std::vector<std::string> listed(const std::string& directory) {
        std::vector<FatEntry> entries;
        EXPECT_TRUE(fat_list(volume, directory, entries, error)) << error;
        std::vector<std::string> names;
        for (const FatEntry& entry : entries) names.push_back(entry.name);
        return names;
    }
};

TEST_F(Floppy, RefusalsGiveTheirErrnoAndChangeNothing) {
    const std::string before = disk.bytes();
    const struct {
        std::function<bool()> call;
        int expected;
    } refusals[] = {
        {[&] { return write("TOOLONGNAME.TXT", "x"); }, EINVAL},
        {[&] { return write("A.TOOL", "x"); }, EINVAL},
        {[&] { return write("A B.TXT", "x"); }, EINVAL},
        {[&] { return write("A+B.TXT", "x"); }, EINVAL},
        {[&] { return write("A.B.C", "x"); }, EINVAL},
        {[&] { return write(".TXT", "x"); }, EINVAL},
        {[&] { return write("A?.TXT", "x"); }, EINVAL},
        {[&] { return write("ODD.", "x"); }, EINVAL},
        {[&] { return write("DATA\\", "x"); }, EINVAL},
        {[&] { return write("\x95", "x"); }, EINVAL},  // a lead byte without its second byte
        {[&] { return write("HELLO.TXT", "x", FatWriteMode::create_new); }, EEXIST},
        {[&] { return write("RO.TXT", "x"); }, EACCES},
        {[&] { return fat_delete(volume, "RO.TXT", error); }, EACCES},
        {[&] { return write("DATA", "x"); }, EISDIR},
        {[&] { return fat_delete(volume, "DATA", error); }, EISDIR},
        {[&] { return write("NODIR\\X.TXT", "x"); }, ENOENT},
        {[&] { return write("HELLO.TXT\\X.TXT", "x"); }, ENOTDIR},
        {[&] { return fat_delete(volume, "NONE.TXT", error); }, ENOENT},
        {[&] { return fat_rename(volume, "HELLO.TXT", "RO.TXT", false, error); }, EEXIST},
        {[&] { return fat_rename(volume, "HELLO.TXT", "RO.TXT", true, error); }, EACCES},
        {[&] { return fat_rename(volume, "DATA", "HELLO.TXT", true, error); }, EEXIST},
        {[&] { return write("HUGE.BIN", std::string(1474560, 'x')); }, ENOSPC},
    };
    for (const auto& refusal : refusals) {
        error.clear();
        EXPECT_FALSE(refusal.call()) << error;
        EXPECT_EQ(fat_last_errno(), refusal.expected) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(disk.bytes() == before);

    FatVolume* read_only = fat_open(disk.image.string(), 0, false, error);
    ASSERT_NE(read_only, nullptr) << error;
    EXPECT_FALSE(fat_write(read_only, "NEW.TXT", "x", 0, 0, FatWriteMode::create_new, error));
    EXPECT_EQ(fat_last_errno(), EROFS);
    fat_close(read_only);
}

TEST_F(Floppy, NamesAreStoredAsMsDosWritesThem) {
    const std::string e5 = "\xE5\x41.TXT", backslash = "\x95\x5C.TXT", letter = "\x82\x61.TXT";
    ASSERT_TRUE(write("lower.txt", "1")) << error;
    ASSERT_TRUE(write(e5, "2")) << error;
    ASSERT_TRUE(write("DATA\\" + backslash, "3")) << error;
    ASSERT_TRUE(write(letter, "4")) << error;
    ASSERT_TRUE(fat_flush(volume, error)) << error;

    const std::vector<std::string> root = listed("");
    for (const std::string& name : {std::string("LOWER.TXT"), e5, letter})
        EXPECT_NE(std::find(root.begin(), root.end(), name), root.end()) << name;
    EXPECT_EQ(listed("DATA"), (std::vector<std::string>{".", "..", backslash}));
    FatEntry entry;
    EXPECT_TRUE(fat_find(volume, "Lower.Txt", entry));
    EXPECT_TRUE(fat_find(volume, "data\\" + backslash, entry));
    EXPECT_FALSE(fat_find(volume, "\x82\x41.TXT", entry)) << "a second byte is matched exactly";
    std::string bytes;
    ASSERT_TRUE(fat_read(volume, e5, bytes, error)) << error;
    EXPECT_EQ(bytes, "2");

    // On disk: upper case, and 0x05 for the lead byte 0xE5.
    const std::string image = disk.bytes();
    EXPECT_NE(image.find("LOWER   TXT"), std::string::npos);
    EXPECT_NE(image.find(std::string("\x05\x41      TXT", 11)), std::string::npos);
    // fsck.fat knows no double-byte names: it takes the second byte 0x5C of
    // such a name (valid on MS-DOS) for a backslash, so that file goes first.
    ASSERT_TRUE(fat_delete(volume, "DATA\\" + backslash, error)) << error;
    ASSERT_TRUE(fat_flush(volume, error)) << error;
    EXPECT_EQ(joined(disk.findings(512)), "");
}

// The caches are kept while nobody else writes the image, and read again
// when another program changed it.
TEST_F(Floppy, AChangeByAnotherProgramIsSeen) {
    std::string bytes;
    ASSERT_TRUE(fat_read(volume, "HELLO.TXT", bytes, error)) << error;
    usleep(20 * 1000);  // into the next tick of the file system's clock
    disk.mcopy_in("HELLO.TXT", "changed elsewhere\r\n");
    disk.mcopy_in("OTHER.TXT", "new elsewhere\r\n");
    ASSERT_TRUE(fat_read(volume, "HELLO.TXT", bytes, error)) << error;
    EXPECT_EQ(bytes, "changed elsewhere\r\n");
    FatEntry entry;
    EXPECT_TRUE(fat_find(volume, "OTHER.TXT", entry));
    ASSERT_TRUE(write("MINE.TXT", "mine")) << error;
    fat_close(volume);
    volume = nullptr;
    EXPECT_EQ(joined(disk.findings(512)), "");
    EXPECT_TRUE(disk.mcopy_out("OTHER.TXT", bytes));
}

// FAT copies left different by a crash (in a cluster nobody uses) are made
// equal again before the first change.
TEST_F(Floppy, TheFirstChangeMakesTheFatCopiesEqual) {
    fat_close(volume);
    std::string image = disk.bytes();
    image[512 + 9 * 512 + 300] = static_cast<char>(0xFF);  // the second copy's entries of clusters 200 and 201
    write_host_file(disk.image, image);
    EXPECT_EQ(joined(disk.findings(512)), "FAT copies differ\n");
    volume = fat_open(disk.image.string(), 0, true, error);
    ASSERT_NE(volume, nullptr) << error;
    ASSERT_TRUE(write("NEW.TXT", "new")) << error;
    ASSERT_TRUE(fat_flush(volume, error)) << error;
    EXPECT_EQ(joined(disk.findings(512)), "");
}

TEST_F(Floppy, AFullRootDirectoryRefusesANewFile) {
    int written = 0;
    while (written < 300 && write("F" + std::to_string(written) + ".TXT", "x")) ++written;
    EXPECT_EQ(fat_last_errno(), ENOSPC) << error;
    EXPECT_NE(error.find("the root directory is full"), std::string::npos) << error;
    EXPECT_EQ(written, 224 - 3);  // the root's 224 slots less HELLO.TXT, RO.TXT and DATA
    fat_close(volume);
    volume = nullptr;
    EXPECT_EQ(joined(disk.findings(512)), "");
    std::string bytes;
    EXPECT_TRUE(disk.mcopy_out("F220.TXT", bytes));
    EXPECT_EQ(bytes, "x");
}

}  // namespace
