// The drive layer on a drive that is a disk image: the MS-DOS stand-ins work
// as on a directory (read back with mtools, not with our FAT code), the
// drive map takes images and partitions from VEMRO_DRIVES and from the
// drive-map file, a damaged image is a drive that is not ready, and host
// programs get host copies that go back into the image only when changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/dos_clock.h"
#include "platform/dos_files.h"
#include "platform/drive_images.h"
#include "platform/machine.h"
#include "platform/programs.h"
#include "support/disk_images.h"
#include "temp_drives.h"

namespace fs = std::filesystem;
using namespace disk_images;

namespace {

// 1993-01-02 03:04:06 local time, for every stamp the drive layer writes.
std::int64_t fixed_clock() { return local_ms_from_date_time(DosDateTime{1993, 1, 2, 6, 3, 4, 6, 0}); }

// Drive A: a fresh 1.44 MB floppy image holding the files given.
struct ImageDrive : TempDrives {
    Volume volume;
    Hooks saved_hooks = machine.hooks;
    explicit ImageDrive(const std::map<std::string, std::string>& files = {}, const char* maker = "floppy_1440") {
        const std::string image = (base / "a.img").string();
        volume = Volume{image, make_image(maker, image).at(0)};
        for (const auto& [name, bytes] : files) volume.put(name, bytes, (base / "scratch").string());
        machine.drives.root[0] = image;
        machine.drives.is_image[0] = true;
        machine.drives.current = 0;
        open_drive_images(machine.drives);
        machine.hooks.local_clock_ms = fixed_clock;
    }
    ~ImageDrive() { machine.hooks = saved_hooks; }
    std::string write_text(const char* path, const char* text, bool append = false) {
        DosFile* file = append ? dos_open_append(path) : dos_create(path);
        EXPECT_NE(file, nullptr) << path;
        if (!file) return "";
        EXPECT_TRUE(dos_write_text(file, text));
        EXPECT_TRUE(dos_close(file));
        return volume.get(std::string(path).substr(3)).value_or("(missing)");
    }
};

std::string read_text(const char* path) {
    DosFile* file = dos_open_read(path);
    if (!file) return "(cannot open)";
    std::string text;
    char line[256];
    while (dos_read_line(file, line)) text += line;
    EXPECT_TRUE(dos_close(file));
    return text;
}

}  // namespace

TEST(ImageDriveFiles, TextFilesNamesAndStampsAsOnADirectory) {
    ImageDrive drive(
        std::map<std::string, std::string>{{"CONFIG.SYS", "FILES=20\r\nEND\x1a garbage"}, {"DEV\\A.SYS", "x"}});
    // Reading: CR LF is one line end, Ctrl-Z ends the file, names in any case.
    EXPECT_EQ(read_text("a:\\config.sys"), "FILES=20\nEND");
    EXPECT_EQ(read_text("A:\\DEV\\..\\DEV\\A.SYS"), "x");
    EXPECT_EQ(dos_open_read("A:\\..\\CONFIG.SYS"), nullptr);  // past the root
    EXPECT_TRUE(dos_file_exists("A:\\CONFIG.SYS"));
    EXPECT_FALSE(dos_file_exists("A:\\DEV"));
    EXPECT_TRUE(dos_name_not_a_file("A:\\DEV"));

    // Writing: "\n" as CR LF, the name upper-cased, the MS-DOS clock's stamp.
    EXPECT_EQ(drive.write_text("A:\\new.bat", "ECHO 1\n"), "ECHO 1\r\n");
    EXPECT_EQ(drive.write_text("A:\\NEW.BAT", "ECHO 2\n", true), "ECHO 1\r\nECHO 2\r\n");
    DosDirEntry entry;
    ASSERT_TRUE(dos_find_file("A:\\NEW.BAT", &entry));
    EXPECT_EQ(entry.size, 16u);
    EXPECT_EQ(entry.date, pack_dos_date(DosDateTime{1993, 1, 2, 6, 3, 4, 6, 0}));
    EXPECT_EQ(entry.time, pack_dos_time(DosDateTime{1993, 1, 2, 6, 3, 4, 6, 0}));
    EXPECT_EQ(drive.write_text("A:\\EMPTY.TXT", ""), "");  // a created file exists even when empty

    // A file is in the volume only when flushed or closed; until then the
    // volume keeps what it held.
    DosFile* open = dos_create("A:\\CONFIG.SYS");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(dos_write_text(open, "FILES=99\n"));
    EXPECT_EQ(drive.volume.get("CONFIG.SYS"), "FILES=20\r\nEND\x1a garbage");
    ASSERT_TRUE(dos_flush(open));
    EXPECT_EQ(drive.volume.get("CONFIG.SYS"), "FILES=99\r\n");
    ASSERT_TRUE(dos_close(open));

    // Rename refuses a name that exists; replace does it in one call.
    EXPECT_FALSE(dos_rename("A:\\NEW.BAT", "A:\\config.sys"));
    EXPECT_TRUE(dos_rename("A:\\NEW.BAT", "A:\\OLD.BAT"));
    EXPECT_EQ(drive.volume.get("NEW.BAT"), std::nullopt);
    EXPECT_TRUE(dos_replace("A:\\OLD.BAT", "A:\\CONFIG.SYS"));
    EXPECT_EQ(drive.volume.get("CONFIG.SYS"), "ECHO 1\r\nECHO 2\r\n");
    EXPECT_EQ(drive.volume.get("OLD.BAT"), std::nullopt);

    // Keeping under a second name: a copy with the stamp of the original.
    EXPECT_TRUE(dos_keep_under("A:\\CONFIG.SYS", "A:\\KEPT.TMP", "A:\\SCRATCH.TMP"));
    EXPECT_FALSE(dos_keep_under("A:\\CONFIG.SYS", "A:\\KEPT.TMP", "A:\\SCRATCH.TMP"));  // the name is taken
    EXPECT_EQ(drive.volume.get("KEPT.TMP"), drive.volume.get("CONFIG.SYS"));
    EXPECT_EQ(drive.volume.get("SCRATCH.TMP"), std::nullopt);
    EXPECT_TRUE(dos_same_contents("A:\\KEPT.TMP", "A:\\CONFIG.SYS"));
    EXPECT_FALSE(dos_same_contents("A:\\KEPT.TMP", "A:\\DEV\\A.SYS"));

    // A file created new, deleted while open, never appears.
    DosFile* fresh = dos_create_new("A:\\FRESH.TMP", 0600);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(dos_create_new("A:\\KEPT.TMP", 0600), nullptr);
    ASSERT_TRUE(dos_write_text(fresh, "partial"));
    EXPECT_TRUE(dos_delete("A:\\FRESH.TMP"));
    EXPECT_TRUE(dos_close(fresh));
    EXPECT_EQ(drive.volume.get("FRESH.TMP"), std::nullopt);
    EXPECT_TRUE(dos_delete("A:\\KEPT.TMP"));
    EXPECT_FALSE(dos_delete("A:\\KEPT.TMP"));
    EXPECT_FALSE(dos_delete("A:\\DEV"));  // files only

    EXPECT_TRUE(dos_flush_directory("A:\\CONFIG.SYS"));
    std::string host;
    EXPECT_FALSE(dos_host_path("A:\\CONFIG.SYS", host));  // an image has no host files
    EXPECT_EQ(drive.volume.problems(true, (drive.base / "fsck").string()), "");
}

TEST(ImageDriveFiles, PermissionsAreTheImageFilesAndAReadOnlyImageIsWriteProtected) {
    ImageDrive drive(std::map<std::string, std::string>{{"CONFIG.SYS", "FILES=20\r\n"}});
    ASSERT_EQ(chmod(drive.volume.image.c_str(), 0640), 0);
    EXPECT_EQ(dos_permissions("A:\\CONFIG.SYS"), 0640);
    EXPECT_EQ(dos_permissions("A:\\MISSING.SYS"), -1);
    if (geteuid() == 0) GTEST_SKIP() << "root writes a read-only file";
    ASSERT_EQ(chmod(drive.volume.image.c_str(), 0440), 0);
    reopen_drive_images();
    EXPECT_TRUE(machine.drives.read_only[0]);
    const std::string before = read_host_file(drive.volume.image);
    EXPECT_EQ(read_text("A:\\CONFIG.SYS"), "FILES=20\n");
    EXPECT_EQ(dos_create("A:\\NEW.SYS"), nullptr);
    EXPECT_FALSE(dos_rename("A:\\CONFIG.SYS", "A:\\OTHER.SYS"));
    EXPECT_FALSE(dos_delete("A:\\CONFIG.SYS"));
    EXPECT_EQ(read_host_file(drive.volume.image), before);
}

namespace {

// The start-up environment kept and given back: the drive variables, the
// config folder of the drive-map file, the process's directory.
struct MapEnvironment : TempDrives {
    char saved_directory[PATH_MAX] = {};
    MapEnvironment() {
        EXPECT_NE(getcwd(saved_directory, sizeof saved_directory), nullptr);
        unsetenv("VEMRO_DRIVES");
        setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
        fs::create_directories(base / "config" / "vemro");
    }
    ~MapEnvironment() {
        EXPECT_EQ(chdir(saved_directory), 0);
        unsetenv("VEMRO_DRIVES");
        unsetenv("XDG_CONFIG_HOME");
    }
    void drive_file(const std::string& text) { write_host_file((base / "config/vemro/drives").string(), text); }
    // Starts the machine; standard error's lines in errors.
    bool start(std::string& error, std::string& errors) {
        const std::string captured = (base / "stderr").string();
        std::fflush(stderr);
        const int saved = dup(2);
        const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 2);
        close(file);
        const bool started = machine_start_from_environment(error);
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        errors = read_host_file(captured);
        return started;
    }
};

}  // namespace

TEST(ImageDriveMap, TheDriveMapFileImagesPartitionsAndDamagedImages) {
    MapEnvironment env;
    const std::string disk = (env.base / "disk.nhd").string(), floppy = (env.base / "pc98" / "b.img").string();
    fs::create_directories(env.base / "pc98");
    make_image("nhd_two_partitions", disk);
    make_image("floppy_1440", floppy);
    const fs::path dir = env.map('Z');
    write_host_file((env.base / "junk.hdi").string(), std::string(4096, 'x'));
    std::string error, errors;

    // The file: comments, blanks, a path relative to the file's folder, "~/".
    setenv("HOME", env.base.c_str(), 1);
    env.drive_file("# my PC-98\n\nc=" + disk + ":2   # the second partition\nB=~/pc98/b.img\n  A = " + dir.string() +
                   "\nD=../../junk.hdi\n");
    ASSERT_TRUE(env.start(error, errors)) << error;
    EXPECT_EQ(machine.drives.current, 2);  // the first line mapped
    EXPECT_TRUE(machine.drives.is_image[2]);
    EXPECT_EQ(machine.drives.image[2].partition, 2);
    EXPECT_EQ(machine.drives.root[1], fs::canonical(floppy).string());
    EXPECT_EQ(machine.drives.root[0], fs::canonical(dir).string());
    EXPECT_EQ(dos_drive_map_source(), (env.base / "config/vemro/drives").string());
    EXPECT_NE(dos_drive_description(2).find("the disk image " + fs::canonical(disk).string() + " (NHD"),
              std::string::npos)
        << dos_drive_description(2);
    // The damaged image: mapped, not ready, said once on standard error.
    EXPECT_EQ(machine.drives.image[3].volume, nullptr);
    EXPECT_FALSE(dos_file_exists("D:\\IO.SYS"));
    EXPECT_EQ(dos_open_read("D:\\IO.SYS"), nullptr);
    EXPECT_EQ(errors.rfind("vemro: drive D: is not ready: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(std::string(getenv("VEMRO_DRIVE_C")), fs::canonical(disk).string() + ":2");
    // The process works beside the image of the current drive.
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(std::string(here), fs::canonical(env.base).string());

    // VEMRO_DRIVES overrides the file.
    setenv("VEMRO_DRIVES", ("A=" + disk).c_str(), 1);
    ASSERT_TRUE(env.start(error, errors)) << error;
    EXPECT_EQ(dos_drive_map_source(), "VEMRO_DRIVES");
    EXPECT_TRUE(machine.drives.root[1].empty());
    EXPECT_EQ(machine.drives.image[0].partition, 0);

    // Unusable maps stop the start with the line and the file named.
    for (const std::string& text :
         {"A=" + disk + ",B=" + disk + ":1", "A=" + disk + ":1,B=" + disk + ":1", "A=" + disk + ":x"}) {
        setenv("VEMRO_DRIVES", text.c_str(), 1);
        EXPECT_FALSE(env.start(error, errors)) << text;
    }
    unsetenv("VEMRO_DRIVES");
    env.drive_file("A=/nonexistent\n");
    EXPECT_FALSE(env.start(error, errors));
    EXPECT_NE(error.find("vemro/drives:1: "), std::string::npos) << error;
    env.drive_file("# nothing\n");
    EXPECT_FALSE(env.start(error, errors));
}

// A host program named a file of an image drive gets a host copy in a
// private folder; what it changed or created goes back into the image, what
// it only read leaves the image byte for byte, and the folder goes.
TEST(ImageDriveHostCopies, ChangedAndCreatedFilesGoBackUnchangedOnesDoNot) {
    ImageDrive drive(std::map<std::string, std::string>{{"VEMRO.DAT", "*OLD\r\n"}, {"VEMS1993.1", "05 x\r\n"}});
    const bool saved_run = machine.run_commands;
    const char* saved_tmp = getenv("TMPDIR");
    const std::string saved_tmpdir = saved_tmp ? saved_tmp : "";
    const fs::path folder = drive.base / "tmp";
    fs::create_directories(folder);
    setenv("TMPDIR", folder.c_str(), 1);
    unsetenv("COMSPEC");
    machine.run_commands = true;

    const std::string before = read_host_file(drive.volume.image);
    run_command_line("cat A:\\VEMS1993.1 VEMS1993.1 > /dev/null\n");
    EXPECT_EQ(read_host_file(drive.volume.image), before) << "a file only read was written back";

    run_command_line("sed -i s/OLD/NEW/ A:\\VEMRO.DAT && cp VEMRO.DAT A:\\COPY.DAT && pwd > where.txt");
    EXPECT_EQ(drive.volume.get("VEMRO.DAT"), "*NEW\r\n");
    EXPECT_EQ(drive.volume.get("COPY.DAT"), "*NEW\r\n");
    DosDirEntry entry;
    ASSERT_TRUE(dos_find_file("A:\\VEMRO.DAT", &entry));
    EXPECT_EQ(entry.date, pack_dos_date(DosDateTime{1993, 1, 2, 6, 3, 4, 6, 0}));
    EXPECT_TRUE(fs::is_empty(folder)) << "the host copies stay behind";
    // The program ran beside the image, not inside a copy's folder.
    EXPECT_EQ(read_host_file((drive.base / "where.txt").string()), fs::canonical(drive.base).string() + "\n");
    EXPECT_EQ(drive.volume.problems(true, (drive.base / "fsck").string()), "");

    machine.run_commands = saved_run;
    if (saved_tmp)
        setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
