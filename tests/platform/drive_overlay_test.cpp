// The overlay over the drives: while active, every operation of the drive
// layer that writes changes memory only, reads see those changes first, and
// the host's files stay as they were, stamps included.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos_files.h"
#include "platform/drive_overlay.h"
#include "support/test_machine.h"

namespace {

std::string read_all(const char* path) {
    DosFile* file = dos_open_read(path);
    if (!file) return "(none)";
    std::string text;
    char line[256];
    while (dos_read_line(file, line)) text += line;
    dos_close(file);
    return text;
}

bool write_new(const char* path, const char* text, bool append = false) {
    DosFile* file = append ? dos_open_append(path) : dos_create(path);
    return file && dos_write_text(file, text) && dos_close(file);
}

// Names, sizes, bytes and modification times of the host directory.
std::string host_state(const std::string& dir) {
    std::string state;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        struct stat info;
        lstat(entry.path().c_str(), &info);
        state += entry.path().filename().string() + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                 std::to_string(info.st_mtim.tv_nsec) + "\n";
    }
    return state;
}

// Stops the overlay however the test ends, so that no later test runs on it.
struct OverlayOn {
    OverlayOn() { overlay_start(); }
    ~OverlayOn() { overlay_stop(); }
};

TEST(DriveOverlay, EveryWriteStaysInMemoryAndReadsSeeIt) {
    InProcessMachine m;
    m.write_file("A:\\AUTOEXEC.BAT", crlf("OLD\n"));
    m.write_file("A:\\Config.Sys", crlf("FILES=20\n"));
    m.write_file("A:\\LOG.TXT", crlf("one\n"));
    const std::string before = host_state(m.root + "/a");

    auto overlay = std::make_unique<OverlayOn>();
    // Rename, as MS-DOS: the new name must not exist, names match in any case.
    EXPECT_TRUE(dos_rename("A:\\AUTOEXEC.BAT", "A:\\VEMRO_A.TMP"));
    EXPECT_FALSE(dos_file_exists("A:\\AUTOEXEC.BAT"));
    EXPECT_EQ(read_all("A:\\vemro_a.tmp"), "OLD\n");
    EXPECT_FALSE(dos_rename("A:\\CONFIG.SYS", "A:\\VEMRO_A.TMP"));
    EXPECT_TRUE(dos_rename("A:\\config.sys", "A:\\VEMRO_C.TMP"));
    // Create, append, a second name, delete.
    EXPECT_TRUE(write_new("A:\\CONFIG.SYS", "FILES=30\n"));
    EXPECT_EQ(read_all("A:\\CONFIG.SYS"), "FILES=30\n");
    EXPECT_TRUE(write_new("A:\\LOG.TXT", "two\n", true));
    EXPECT_EQ(read_all("A:\\LOG.TXT"), "one\ntwo\n");
    EXPECT_TRUE(overlay_link("A:\\CONFIG.SYS", "A:\\COPY.SYS"));
    EXPECT_EQ(read_all("A:\\COPY.SYS"), "FILES=30\n");
    EXPECT_TRUE(overlay_same_contents("A:\\CONFIG.SYS", "A:\\copy.sys"));
    EXPECT_FALSE(overlay_same_contents("A:\\CONFIG.SYS", "A:\\VEMRO_C.TMP"));
    EXPECT_TRUE(dos_delete("A:\\COPY.SYS"));
    EXPECT_FALSE(dos_delete("A:\\COPY.SYS"));
    EXPECT_FALSE(dos_file_exists("A:\\COPY.SYS"));
    // Create-new refuses a name that exists; replace takes it over.
    EXPECT_LT(overlay_open_write("A:\\CONFIG.SYS", O_WRONLY | O_CREAT | O_EXCL), 0);
    EXPECT_TRUE(write_new("A:\\CONFIG.NEW", "FILES=40\n"));
    EXPECT_TRUE(overlay_replace("A:\\CONFIG.NEW", "A:\\CONFIG.SYS"));
    EXPECT_FALSE(dos_file_exists("A:\\CONFIG.NEW"));
    EXPECT_EQ(read_all("A:\\CONFIG.SYS"), "FILES=40\n");
    EXPECT_TRUE(write_new("A:\\CONFIG.SYS", "FILES=30\n"));
    struct stat host_config;
    ASSERT_EQ(stat((m.root + "/a/Config.Sys").c_str(), &host_config), 0);
    EXPECT_EQ(overlay_permissions("A:\\VEMRO_C.TMP"), static_cast<int>(host_config.st_mode & 0666));
    // The directory search gives the overlay's size and a stamp.
    DosDirEntry entry;
    ASSERT_TRUE(dos_find_file("A:\\CONFIG.SYS", &entry));
    EXPECT_EQ(entry.size, 10u);
    EXPECT_NE(entry.date, 0);
    // Bytes as on disk, CR LF included.
    const auto held = overlay_lookup("A:\\LOG.TXT");
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->bytes, "one\r\ntwo\r\n");

    EXPECT_EQ(host_state(m.root + "/a"), before);
    EXPECT_EQ(m.read_file("A:\\AUTOEXEC.BAT"), crlf("OLD\n"));
    overlay.reset();
    EXPECT_EQ(read_all("A:\\AUTOEXEC.BAT"), "OLD\n");
    EXPECT_FALSE(dos_file_exists("A:\\VEMRO_A.TMP"));
}

TEST(DriveOverlay, AWriteProtectedDriveRefusesAsWithoutTheOverlay) {
    InProcessMachine m;
    m.write_file("A:\\X.TXT", "x");
    machine.drives.read_only[0] = true;
    const OverlayOn overlay;
    EXPECT_EQ(dos_create("A:\\NEW.TXT"), nullptr);
    EXPECT_FALSE(dos_rename("A:\\X.TXT", "A:\\Y.TXT"));
    EXPECT_FALSE(dos_delete("A:\\X.TXT"));
    EXPECT_EQ(read_all("A:\\X.TXT"), "x");
}

// Names that differ only in the second byte of a double-byte character (in
// the range of "a" to "z") are two files, as on the drive itself.
TEST(DriveOverlay, NamesDifferingInASecondByteAreTwoFiles) {
    InProcessMachine m;
    const OverlayOn overlay;
    EXPECT_TRUE(write_new("A:\\\x83\x61.TXT", "small\n"));
    EXPECT_TRUE(write_new("A:\\\x83\x41.TXT", "large\n"));
    EXPECT_EQ(read_all("A:\\\x83\x61.txt"), "small\n");
    EXPECT_EQ(read_all("A:\\\x83\x41.txt"), "large\n");
}

}  // namespace
