// The switch on a real FAT file system: a FAT12 image (mkfs.fat) mounted
// through FUSE (fusefat), where hard links and the no-replace rename are
// refused. A switch completes, the next boot (dosbox on the mount) runs the
// chosen configuration and gives the user's files back, and a kill before
// each file operation of a switch leaves a drive that --restore brings back
// to the user's files with no file of the switch left. Skipped, saying why,
// where FUSE cannot be used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "binary_in_pty.h"
#include "bootswitch/dosbox_boot.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;

namespace {

const std::string user_autoexec = crlf("ECHO USER > USERRAN.TXT\n");
const std::string user_config = crlf("FILES=20\n");

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool run_quietly(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

// A FAT image mounted on root/a for the test's life.
struct FatMount {
    std::string root, why_not;
    bool mounted = false;
    FatMount() {
        char pattern[] = "/tmp/vemro-fat.XXXXXX";
        if (!mkdtemp(pattern)) return;
        root = pattern;
        fs::create_directories(root + "/a");
        const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0) {
            why_not = "/dev/fuse cannot be opened here";
            return;
        }
        close(fuse);
        if (!run_quietly("command -v fusefat") || !run_quietly("command -v mkfs.fat")) {
            why_not = "fusefat or mkfs.fat is missing (apt-get install fusefat dosfstools)";
            return;
        }
        if (!run_quietly("mkfs.fat -C '" + root + "/a.img' 4096") ||
            !run_quietly("fusefat -o rw+ '" + root + "/a.img' '" + root + "/a'")) {
            why_not = "the FAT image could not be made or mounted through FUSE";
            return;
        }
        mounted = true;
    }
    ~FatMount() {
        if (mounted) run_quietly("fusermount -u '" + root + "/a'");
        if (!root.empty()) fs::remove_all(root);
    }
    fs::path a() const { return root + "/a"; }
    // The drive as the user left it before a switch.
    void put_user_files() const {
        for (const auto& e : fs::directory_iterator(a())) fs::remove_all(e.path());
        auto put = [&](const char* name, const std::string& bytes) {
            std::ofstream(a() / name, std::ios::binary) << bytes;
        };
        put("VEMRO.DAT", crlf("^DEF_START\n/T 0\n^DEF_END\n*Work\nFILES=30\nBUFFERS=9\n#\nECHO WORK > CHOSEN.TXT\n"
                              "*End of File\n"));
        put("IO.SYS", "system");
        put("AUTOEXEC.BAT", user_autoexec);
        put("CONFIG.SYS", user_config);
        put("AUTO_RUN.BAT", crlf(":======  VEMRO ReStartUp BAT  ======:\nECHO EARLIER\n"));
    }
    std::string drives() const { return "VEMRO_DRIVES=A=" + a().string(); }
    // What is wrong with the drive as a normal one: the user's files, no file of a switch.
    std::string not_normal() const {
        std::string faults;
        if (read_bytes(a() / "AUTOEXEC.BAT") != user_autoexec) faults += " AUTOEXEC.BAT is not the user's;";
        if (read_bytes(a() / "CONFIG.SYS") != user_config) faults += " CONFIG.SYS is not the user's;";
        for (const auto& e : fs::directory_iterator(a())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("VEMRO_", 0) == 0) faults += " " + n + " left;";
        }
        return faults;
    }
};

bool present_any_case(const fs::path& dir, const std::string& name) {
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (n == name) return true;
    }
    return false;
}

}  // namespace

TEST(SwitchOnFat, SwitchBootAndKillsOnAFuseFatMount) {
    FatMount fat;
    if (!fat.mounted) GTEST_SKIP() << fat.why_not;
    ASSERT_TRUE(dosbox_installed()) << "dosbox is needed: apt-get install dosbox";

    // A whole switch, then the boot it prepares.
    fat.put_user_files();
    const BinaryRun run = run_binary_in_pty({}, {fat.drives()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(read_bytes(fat.a() / "VEMRO_A.TMP"), user_autoexec);
    EXPECT_EQ(read_bytes(fat.a() / "VEMRO_C.TMP"), user_config);
    EXPECT_EQ(read_bytes(fat.a() / "CONFIG.SYS"), crlf("FILES=30\nBUFFERS=9\n"));
    const std::string complete_autoexec = read_bytes(fat.a() / "AUTOEXEC.BAT");
    ASSERT_TRUE(boot_in_dosbox(fat.root, 'A')) << "see " << fat.root << "/dosbox.log";
    EXPECT_TRUE(present_any_case(fat.a(), "CHOSEN.TXT"));
    EXPECT_EQ(fat.not_normal(), "");

    // Killed before each file operation in turn; --restore then brings the
    // drive back. Every tenth kill is booted first, as the machine would.
    int kills = 0, booted = 0;
    for (long n = 1; n < 1000; ++n) {
        SCOPED_TRACE("killed before operation " + std::to_string(n));
        fat.put_user_files();
        const BinaryRun killed =
            run_binary_in_pty({}, {fat.drives(), "VEMRO_TEST_KILL_AT=" + std::to_string(n)}, VEMRO_TEST_BUILD_BINARY);
        ASSERT_FALSE(killed.hung);
        if (!killed.killed) {
            ASSERT_EQ(killed.status, 0) << killed.output;
            EXPECT_EQ(read_bytes(fat.a() / "AUTOEXEC.BAT"), complete_autoexec);
            break;
        }
        ++kills;
        if (kills % 10 == 0) {
            ASSERT_TRUE(boot_in_dosbox(fat.root, 'A')) << "see " << fat.root << "/dosbox.log";
            ++booted;
        }
        const BinaryRun restore = run_binary_in_pty({"--restore"}, {fat.drives()});
        EXPECT_TRUE(restore.status == 0 || restore.status == 1) << restore.output;
        EXPECT_EQ(restore.output.find("vemro: "), std::string::npos) << restore.output;
        EXPECT_EQ(fat.not_normal(), "") << restore.output;
    }
    EXPECT_GT(kills, 20);
    std::printf("[ fat ] %d kills (%d booted first), each brought back by --restore\n", kills, booted);
}
