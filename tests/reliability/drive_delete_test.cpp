// The drive layer's delete, with which a schedule file cut short by a full
// disk is taken back: files only, and never on a write-protected drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/temp_drives.h"

TEST(DriveDelete, RemovesFilesOnlyAndNothingOnAProtectedDrive) {
    TempDrives drives;
    const std::filesystem::path a = drives.map('A');
    std::ofstream(a / "Cut.1") << "01";
    std::filesystem::create_directory(a / "SUB");

    EXPECT_TRUE(dos_delete("A:\\CUT.1"));  // names match without regard to case
    EXPECT_FALSE(std::filesystem::exists(a / "Cut.1"));
    EXPECT_FALSE(dos_delete("A:\\CUT.1"));
    EXPECT_FALSE(dos_delete("A:\\SUB"));
    EXPECT_TRUE(std::filesystem::is_directory(a / "SUB"));
    EXPECT_FALSE(dos_delete("B:\\CUT.1"));  // a drive that is not mapped

    std::ofstream(a / "KEEP.1") << "01";
    machine.drives.read_only[0] = true;
    EXPECT_FALSE(dos_delete("A:\\KEEP.1"));
    EXPECT_TRUE(std::filesystem::exists(a / "KEEP.1"));
}
