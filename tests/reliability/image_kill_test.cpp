// The real binary killed (SIGKILL) at random moments in real time while it
// switches on disk-image drives: a raw floppy, the same floppy as FDI, and an
// HDI hard disk holding the boot files of a configuration whose definition
// file is on another drive (large parts, @LOAD files). After every kill no
// live start-up file is partly written and the volume is consistent but for
// lost clusters; a dosbox boot of each state seen (the volume written out as
// a raw image that dosbox reads) runs the user's AUTOEXEC.BAT or the chosen
// configuration and leaves the user's start-up files in place.
//
// VEMRO_IMAGE_KILLS sets the number of kills (default 48), bounded by
// VEMRO_IMAGE_KILL_SECONDS of real time (default 30).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "binary_in_pty.h"
#include "bootswitch/dosbox_boot.h"
#include "kill_definitions.h"
#include "support/disk_images.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;
using namespace kill_definitions;
using namespace disk_images;

namespace {

const std::string user_autoexec = crlf("ECHO USER > USERRAN.TXT\n");
const std::string user_config = crlf("FILES=20\n");

// A 1.44 MB floppy image inside an FDI header.
void wrap_as_fdi(const std::string& raw, const std::string& fdi) {
    std::string header(4096, '\0');
    const std::uint32_t fields[8] = {0, 0x30, 4096, 1474560, 512, 18, 2, 80};
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b)
            header[static_cast<std::size_t>(i * 4 + b)] = static_cast<char>(fields[i] >> (8 * b));
    write_host_file(fdi, header + read_host_file(raw));
}

// A FAT volume written into a raw hard disk with an IBM boot record, the one
// hard-disk layout dosbox reads (63 sectors a track, 16 heads).
std::string hard_disk_for_dosbox(const std::string& volume, int& cylinders) {
    std::string disk_volume = volume;
    const std::size_t start = 63, sectors = disk_volume.size() / 512;
    for (int b = 0; b < 4; ++b) disk_volume[static_cast<std::size_t>(28 + b)] = static_cast<char>(start >> (8 * b));
    cylinders = static_cast<int>((start + sectors + 16 * 63 - 1) / (16 * 63));
    std::string disk(static_cast<std::size_t>(cylinders) * 16 * 63 * 512, '\0');
    std::string& mbr = disk;
    mbr[446] = static_cast<char>(0x80);
    mbr[450] = 0x06;
    for (int b = 0; b < 4; ++b) {
        mbr[static_cast<std::size_t>(454 + b)] = static_cast<char>(start >> (8 * b));
        mbr[static_cast<std::size_t>(458 + b)] = static_cast<char>(sectors >> (8 * b));
    }
    mbr[510] = 0x55;
    mbr[511] = static_cast<char>(0xAA);
    disk.replace(start * 512, disk_volume.size(), disk_volume);
    return disk;
}

struct Tree {
    const char* name;
    bool hard_disk;  // the boot drive is B:, an HDI; else A:, a floppy
    bool fdi;        // the floppy in an FDI header
    char boot_letter;
    std::string drives;  // VEMRO_DRIVES, with ROOT for the job's folder
};

const std::vector<Tree>& trees() {
    static const std::vector<Tree> list = {
        {"raw floppy", false, false, 'A', "A=ROOT/a.img"},
        {"FDI floppy", false, true, 'A', "A=ROOT/a.fdi"},
        {"HDI, the entry on another drive", true, false, 'B', "A=ROOT/a.img,B=ROOT/b.hdi"},
    };
    return list;
}

struct Made {
    std::string dir;
    Volume a, boot;  // the floppy (A:) and the boot drive's volume
    std::string drives;
};

// The tree of a kind in a fresh folder.
Made make_tree(const Tree& tree, const std::string& dir) {
    Made m;
    m.dir = dir;
    const std::string scratch = dir + "/scratch";
    const std::string floppy = dir + "/a.img";
    m.a = Volume{floppy, make_image("floppy_1440", floppy).at(0)};
    m.a.put("VEMRO.DAT", definitions(tree.hard_disk ? "&B\n" : "&A\n"), scratch);
    m.a.put("PARTS\\BIG.SYS", crlf(numbered_lines("DEVICE=A:\\BIG\\B%04d.SYS\n", 500)), scratch);
    m.a.put("PARTS\\MORE.BAT", crlf(numbered_lines("REM more %d\n", 200)), scratch);
    m.boot = m.a;
    if (tree.hard_disk) {
        const std::string hdi = dir + "/b.hdi";
        m.boot = Volume{hdi, make_image("hdi_pc98_512", hdi).at(0)};
    }
    m.boot.put("IO.SYS", "system", scratch);
    m.boot.put("AUTOEXEC.BAT", user_autoexec, scratch);
    m.boot.put("CONFIG.SYS", user_config, scratch);
    m.boot.put("AUTO_RUN.BAT", earlier_batch, scratch);
    if (tree.fdi) {
        wrap_as_fdi(floppy, dir + "/a.fdi");
        fs::remove(floppy);
        m.a = Volume{dir + "/a.fdi", 4096};
        m.boot = m.a;
    }
    m.drives = tree.drives;
    for (std::size_t at; (at = m.drives.find("ROOT")) != std::string::npos;) m.drives.replace(at, 4, dir);
    return m;
}

std::string make_dir() {
    char pattern[] = "/tmp/vemro-image-kill.XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

BinaryRun run_switch(const Made& m, long kill_after_us) {
    return run_binary_in_pty({}, {"VEMRO_DRIVES=" + m.drives, "XDG_CONFIG_HOME=/nonexistent"}, VEMRO_BINARY,
                             kill_after_us);
}

struct Complete {
    std::string autoexec, config, batch;
    long long switch_us = 0;
};

// A dosbox boot of the boot drive's volume, written out raw; true when it
// ran, with the volume afterwards in booted.
bool boot_volume(const Made& m, const Tree& tree, const std::string& dir, Volume& booted) {
    const std::string volume_file = dir + "/volume.raw";
    shell(maker() + " extract " + shell_word(m.boot.image) + " " + std::to_string(m.boot.offset) + " " +
          shell_word(volume_file));
    std::string mount;
    if (tree.hard_disk) {
        int cylinders = 0;
        write_host_file(dir + "/boot.img", hard_disk_for_dosbox(read_host_file(volume_file), cylinders));
        mount = "imgmount c \"" + dir + "/boot.img\" -size 512,63,16," + std::to_string(cylinders) + " -t hdd";
        booted = Volume{dir + "/boot.img", 63 * 512};
    } else {
        fs::copy_file(volume_file, dir + "/boot.img", fs::copy_options::overwrite_existing);
        mount = "imgmount c \"" + dir + "/boot.img\" -t floppy";  // as C:, the drive letter the batch does not name
        booted = Volume{dir + "/boot.img", 0};
    }
    fs::create_directories(dir + "/home");
    const std::string command = "HOME='" + dir +
                                "/home' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 "
                                "dosbox -c '" +
                                mount + "' -c 'c:' -c 'call AUTOEXEC.BAT' -c exit > '" + dir + "/dosbox.log' 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs jobs on every core (at most 16), each index once.
void on_all_cores(std::size_t count, const std::function<void(std::size_t)>& work) {
    const unsigned cores = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < cores; ++i)
        workers.emplace_back([&] {
            for (std::size_t n = next++; n < count; n = next++) work(n);
        });
    for (std::thread& w : workers) w.join();
}

long from_environment(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atol(value) : fallback;
}

}  // namespace

TEST(ImageSwitchKills, EveryKillLeavesWholeFilesAConsistentVolumeAndABootingDrive) {
    if (!dosbox_installed()) GTEST_SKIP() << "dosbox is not installed";
    const long kills = from_environment("VEMRO_IMAGE_KILLS", 48);
    const std::time_t deadline = std::time(nullptr) + from_environment("VEMRO_IMAGE_KILL_SECONDS", 30);

    std::map<const Tree*, Complete> complete;
    for (const Tree& tree : trees()) {
        const std::string dir = make_dir();
        const Made m = make_tree(tree, dir);
        const BinaryRun run = run_switch(m, -1);
        ASSERT_EQ(run.status, 0) << tree.name << "\n" << run.output;
        Complete& c = complete[&tree];
        c.autoexec = m.boot.get("AUTOEXEC.BAT").value_or("");
        c.config = m.boot.get("CONFIG.SYS").value_or("");
        c.batch = m.boot.get("AUTO_RUN.BAT").value_or("");
        c.switch_us = run.after_key_us;
        ASSERT_NE(c.autoexec, user_autoexec) << tree.name;
        fs::remove_all(dir);
    }

    std::mutex lock;
    std::map<std::string, int> states;           // tree and state to the kills that left it
    std::map<std::string, Made> first_of_state;  // to the tree kept for its boot
    std::atomic<long> done{0};
    on_all_cores(static_cast<std::size_t>(kills), [&](std::size_t n) {
        if (std::time(nullptr) >= deadline) return;
        const Tree& tree = trees()[n % trees().size()];
        const Complete& c = complete.at(&tree);
        std::mt19937 random(static_cast<unsigned>(n * 7919 + 17));
        // Up to twice an undisturbed switch: runs side by side on every
        // core take longer than the one measured alone.
        const long delay = static_cast<long>(std::uniform_int_distribution<long long>(0, c.switch_us * 2)(random));
        const std::string dir = make_dir();
        const Made m = make_tree(tree, dir);
        const BinaryRun run = run_switch(m, delay);
        const std::string label = std::string(tree.name) + ", killed " + std::to_string(delay) + " us after the key";
        const auto autoexec = m.boot.get("AUTOEXEC.BAT"), config = m.boot.get("CONFIG.SYS"),
                   batch = m.boot.get("AUTO_RUN.BAT");
        const std::string problems =
            m.boot.problems(true, dir + "/fsck", true) + m.a.problems(true, dir + "/fsck", true);
        std::string state = !run.killed ? "ended before the kill" : "killed";
        bool keep = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_FALSE(run.hung) << label;
            EXPECT_TRUE(autoexec == user_autoexec || autoexec == c.autoexec) << label << ": AUTOEXEC.BAT";
            EXPECT_TRUE(config == user_config || config == c.config) << label << ": CONFIG.SYS";
            EXPECT_TRUE(batch == earlier_batch || batch == c.batch) << label << ": AUTO_RUN.BAT";
            if (autoexec == c.autoexec) {
                EXPECT_EQ(batch, c.batch) << label << ": the hand-over before its batch";
            }
            EXPECT_EQ(problems, "") << label;
            state += autoexec == c.autoexec ? (config == c.config ? ", switched" : ", hand-over in place")
                                            : (batch == c.batch ? ", batch written" : ", as before");
            const std::string key = std::string(tree.name) + ": " + state;
            keep = states[key]++ == 0;
            if (keep) first_of_state[key] = m;
            ++done;
        }
        if (!keep) fs::remove_all(dir);
    });

    // A boot of each state seen: the user's files, or the chosen configuration.
    for (const auto& [key, m] : first_of_state) {
        const std::string& dir = m.dir;
        const Tree* tree = nullptr;
        for (const Tree& t : trees())
            if (key.rfind(std::string(t.name) + ": ", 0) == 0) tree = &t;
        ASSERT_NE(tree, nullptr);
        Volume booted;
        const bool switched = m.boot.get("AUTOEXEC.BAT") == complete.at(tree).autoexec;
        ASSERT_TRUE(boot_volume(m, *tree, dir, booted)) << key << ": see " << dir << "/dosbox.log";
        EXPECT_TRUE(booted.get(switched ? "CHOSEN.TXT" : "USERRAN.TXT").has_value()) << key << ": see " << dir;
        EXPECT_EQ(booted.get("AUTOEXEC.BAT"), user_autoexec) << key;
        EXPECT_EQ(booted.get("CONFIG.SYS"), user_config) << key;
        fs::remove_all(dir);
    }
    std::printf("%ld kills on images:\n", done.load());
    for (const auto& [key, count] : states) std::printf("  %4d  %s\n", count, key.c_str());
    EXPECT_GE(done.load(), std::min(kills, 12L));
}
