// The same drive tree on a host directory and in every kind of disk image:
// the first screen, --list, --dry-run X --out, a real switch and --restore
// give the same bytes on both (the image read back with mtools), and the
// image's volume stays consistent (fsck.fat, or the image maker's check
// where fsck.fat cannot read the sector size).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "host/host_run.h"
#include "reliability/binary_in_pty.h"
#include "support/disk_images.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;
using namespace disk_images;

namespace {

// A tree that uses every file the program reads: an option block, @LOAD
// files in a subdirectory, the log, the calendar's holiday and schedule
// files, the boot-drive check's IO.SYS.
const std::map<std::string, std::string>& tree_files() {
    static const std::map<std::string, std::string> files = {
        {"VEMRO.DAT", crlf("^DEF_START\n/S 2\n/L ON\n^DEF_END\n*Standard\nFILES=30\n@LOAD=DEV\\PART.SYS\n#@ECHO OFF\n"
                           "PROMPT $P$G\n@LOAD=DEV\\MORE.BAT\n&A\n*Second\nFILES=10\n#\nECHO second\n*End of File\n")},
        {"CONFIG.SYS", crlf("FILES=20\nDEVICE=A:\\HIMEM.SYS\n")},
        {"AUTOEXEC.BAT", crlf("ECHO USER\nA:\\VEMRO.EXE\n")},
        {"IO.SYS", "system"},
        {"DEV\\PART.SYS", crlf("BUFFERS=40\nDEVICE=A:\\DEV\\X.SYS\n")},
        {"DEV\\MORE.BAT", crlf("ECHO MORE\n")},
        {"HOLIDAY.DAT", crlf("12257Christmas\n01011New Year\n")},
        {"VEMS1992.12", crlf("05 Meeting\n")},
    };
    return files;
}

// Last-write time of every file of the tree, so both kinds hold one stamp.
constexpr time_t tree_stamp = 725846400;  // 1993-01-01 00:00 UTC

std::string host_name(const std::string& dos_name) {
    std::string name = dos_name;
    for (char& c : name) c = c == '\\' ? '/' : c;
    return name;
}

void stamp(const std::string& path) {
    struct utimbuf times {
        tree_stamp, tree_stamp
    };
    utime(path.c_str(), &times);
}

// The directory's files by MS-DOS name (upper case), as mtools lists an image.
std::map<std::string, std::string> directory_files(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::string name = fs::relative(entry.path(), dir).string();
        for (char& c : name) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        files[name] = read_host_file(entry.path().string());
    }
    return files;
}

// The log's lines hold the moment of the choice: digits are masked.
std::map<std::string, std::string> comparable(std::map<std::string, std::string> files) {
    for (auto& [name, bytes] : files)
        if (name == "VEMRO.LOG")
            for (char& c : bytes) c = std::isdigit(static_cast<unsigned char>(c)) ? '9' : c;
    return files;
}

// What --restore says less the host paths of a directory drive.
std::string without_host_paths(const std::string& out) {
    std::string text = out;
    for (std::size_t at = text.find(" (/"); at != std::string::npos; at = text.find(" (/", at)) {
        const std::size_t end = text.find(')', at);
        if (end == std::string::npos) break;
        text.erase(at, end + 1 - at);
    }
    return text;
}

// --list less its drives section, which names the directory or the image.
std::string without_drives(const std::string& out) { return out.substr(0, out.find("\nDrives (from ")); }

struct Pair {
    DriveTree tree;  // drive A: a directory
    std::string image;
    Volume volume;
    std::map<std::string, std::string> image_environment;
    std::string scratch;

    explicit Pair(const Kind& kind) {
        image = tree.root + "/disk.img";
        scratch = tree.root + "/scratch";
        volume = make_volume(kind, image);
        for (const auto& [name, bytes] : tree_files()) {
            tree.write(std::string("A:\\") + name, bytes);
            const std::string host = tree.dir('A') + "/" + host_name(name);
            stamp(host);
            write_host_file(scratch, bytes);
            stamp(scratch);
            std::size_t slash = 0;
            while ((slash = name.find('\\', slash + 1)) != std::string::npos)
                shell(volume.mtools() + "mmd -D s -i " + volume.mtools_image() + " " +
                      shell_word(Volume::inside(name.substr(0, slash))) + " 2>/dev/null");
            int status = 0;
            shell(volume.mtools() + "mcopy -m -o -i " + volume.mtools_image() + " " + shell_word(scratch) + " " +
                      shell_word(Volume::inside(name)),
                  &status);
            if (status != 0) throw std::runtime_error("mcopy failed");
        }
        image_environment["VEMRO_DRIVES"] = "A=" + drive_value(kind, image);
    }
    HostRun on_directory(const std::vector<std::string>& args) const { return run_vemro(tree, args); }
    HostRun on_image(const std::vector<std::string>& args) const { return run_vemro(tree, args, image_environment); }
    std::map<std::string, std::string> directory() const { return comparable(directory_files(tree.dir('A'))); }
    std::map<std::string, std::string> in_image() const { return comparable(volume.files()); }
};

std::vector<std::string> pty_environment(const std::string& drives) {
    return {"VEMRO_DRIVES=" + drives, "XDG_CONFIG_HOME=/nonexistent"};
}

}  // namespace

TEST(ImageDrives, EveryKindGivesWhatTheSameTreeGivesOnADirectory) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.label);
        Pair pair(kind);

        const std::string image_before = read_host_file(pair.image);
        const HostRun list_dir = pair.on_directory({"--list"}), list_image = pair.on_image({"--list"});
        EXPECT_EQ(list_image.status, 0) << list_image.err;
        EXPECT_EQ(without_drives(list_image.out), without_drives(list_dir.out));
        EXPECT_NE(list_image.out.find("  A: the disk image " + pair.image), std::string::npos) << list_image.out;

        for (const char* choice : {"A", "B"}) {
            const std::string out_dir = pair.tree.root + "/out-dir-" + choice;
            const std::string out_image = pair.tree.root + "/out-image-" + choice;
            fs::create_directories(out_dir);
            fs::create_directories(out_image);
            const HostRun dry_dir = pair.on_directory({"--dry-run", choice, "--out", out_dir});
            const HostRun dry_image = pair.on_image({"--dry-run", choice, "--out", out_image});
            EXPECT_EQ(dry_image.status, dry_dir.status) << dry_image.err;
            EXPECT_EQ(directory_files(out_image), directory_files(out_dir)) << choice;
        }
        const HostRun check_image = pair.on_image({"--check"});
        EXPECT_EQ(check_image.out, without_host_paths(pair.on_directory({"--check"}).out));
        EXPECT_EQ(read_host_file(pair.image), image_before) << "--list, --check or --dry-run wrote into the image";

        const BinaryRun switch_dir = run_binary_in_pty({}, pty_environment("A=" + pair.tree.dir('A')));
        const BinaryRun switch_image = run_binary_in_pty({}, pty_environment(pair.image_environment["VEMRO_DRIVES"]));
        EXPECT_EQ(switch_image.status, switch_dir.status) << switch_image.output;
        const auto switched = pair.directory();
        EXPECT_TRUE(switched.count("AUTO_RUN.BAT") && switched.count("VEMRO_C.TMP")) << "the switch did not happen";
        EXPECT_EQ(pair.in_image(), switched) << "after the switch";
        EXPECT_EQ(pair.volume.problems(kind.fsck, pair.scratch), "") << "after the switch";

        const HostRun restore_dir = pair.on_directory({"--restore"}), restore_image = pair.on_image({"--restore"});
        EXPECT_EQ(restore_image.status, restore_dir.status) << restore_image.err;
        EXPECT_EQ(restore_image.out, without_host_paths(restore_dir.out));
        EXPECT_EQ(pair.in_image(), pair.directory()) << "after --restore";
        EXPECT_EQ(pair.volume.problems(kind.fsck, pair.scratch), "") << "after --restore";
    }
}

// The menu in the test machine (virtual clock): the first screen, the
// screen after the choice and the files the switch leaves are the same on
// a directory and on an image.
TEST(ImageDrives, TheMenuAndTheSwitchInTheTestMachineMatchADirectory) {
    for (const char* maker : {"floppy_1440", "hdi_pc98_512"}) {
        SCOPED_TRACE(maker);
        const Kind kind{maker, maker, 0, true};
        Pair pair(kind);
        Scenario s;
        for (const auto& [name, bytes] : tree_files()) s.files[std::string("A:\\") + name] = bytes;
        s.script = {wait_ms(500), snap("first"), press('A'), wait_ms(500)};
        const RunResult on_directory = run_scenario(s);
        s.environment = pair.image_environment;
        const RunResult on_image = run_scenario(s);
        ASSERT_FALSE(on_image.crashed);
        EXPECT_EQ(on_image.snapshots.at("first").dump(), on_directory.snapshots.at("first").dump());
        EXPECT_EQ(on_image.screen.dump(), on_directory.screen.dump());
        EXPECT_EQ(on_image.end.how, EndKind::reset);
        EXPECT_EQ(on_directory.end.how, EndKind::reset);
        EXPECT_EQ(on_image.standard_error, on_directory.standard_error);
        auto image_files = pair.volume.files(), directory = directory_files(on_directory.root + "/a");
        directory.erase("CHILD-OUTPUT.LOG");
        image_files.erase("VEMRO.FST");  // holds the definition file's stamp, which differs here
        directory.erase("VEMRO.FST");
        EXPECT_EQ(image_files, directory);
        EXPECT_TRUE(image_files.count("AUTO_RUN.BAT") && image_files.count("VEMRO.LOG"));
        EXPECT_EQ(pair.volume.problems(kind.fsck, pair.scratch), "");
    }
}

// Two partitions of one image as A: and B:, the data directory on B: (the
// definition file and the restart batch there), the configuration booting
// A:: the switch locks both drives, which are one image file, and writes
// what two directories get.
TEST(ImageDrives, TwoPartitionsOfOneImageSwitchLikeTwoDirectories) {
    DriveTree tree({'A', 'B'});
    const std::string image = tree.root + "/disk.nhd", scratch = tree.root + "/scratch";
    const std::vector<long> offsets = make_image("nhd_two_partitions", image);
    ASSERT_EQ(offsets.size(), 2u);
    const Volume a{image, offsets[0]}, b{image, offsets[1]};
    const std::map<std::string, std::string> on_a = {
        {"IO.SYS", "system"}, {"CONFIG.SYS", crlf("FILES=20\n")}, {"AUTOEXEC.BAT", crlf("ECHO USER\n")}};
    const std::map<std::string, std::string> on_b = {
        {"VEMRO.DAT", crlf("*On A\nFILES=30\n#\nECHO A\n&A\n*End of File\n")}};
    for (const auto& [name, bytes] : on_a) {
        tree.write("A:\\" + name, bytes);
        a.put(name, bytes, scratch);
    }
    for (const auto& [name, bytes] : on_b) {
        tree.write("B:\\" + name, bytes);
        b.put(name, bytes, scratch);
    }
    const std::vector<std::string> args = {"/D=B:\\"};
    const BinaryRun on_directories = run_binary_in_pty(args, pty_environment(tree.drives_variable()));
    const BinaryRun on_image = run_binary_in_pty(args, pty_environment("A=" + image + ":1,B=" + image + ":2"));
    EXPECT_EQ(on_image.status, on_directories.status) << on_image.output;
    const auto switched_a = directory_files(tree.dir('A'));
    EXPECT_TRUE(switched_a.count("VEMRO_C.TMP") && directory_files(tree.dir('B')).count("AUTO_RUN.BAT"))
        << "the switch did not happen";
    EXPECT_EQ(a.files(), switched_a);
    auto files_b = b.files(), directory_b = directory_files(tree.dir('B'));
    files_b.erase("VEMRO.FST");  // holds the definition file's stamp, which differs here
    directory_b.erase("VEMRO.FST");
    EXPECT_EQ(files_b, directory_b);
    EXPECT_EQ(a.problems(true, scratch), "");
    EXPECT_EQ(b.problems(true, scratch), "");
}
