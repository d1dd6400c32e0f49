// CONFIG.SYS, AUTOEXEC.BAT or the restart batch as a symbolic link (to a
// file beside it, outside the drive, or nowhere): the real binary stops
// before anything changes, with its fatal code and a line that names the
// link and its target. Not a byte or a stamp of the tree changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "binary_in_pty.h"
#include "host/host_run.h"

TEST(SwitchSymlinks, AStartUpFileThatIsASymbolicLinkStopsTheSwitchBeforeAnythingChanges) {
    struct Case {
        const char* name;
        const char* link;    // in the root of A:
        const char* named;   // as the switch names it
        const char* target;  // as written in the link; "OUTSIDE" for a file outside the drive
        int code;
    };
    const Case cases[] = {
        {"CONFIG.SYS to a file beside it", "CONFIG.SYS", "A:\\CONFIG.SYS", "CONFIG.REAL", 52},
        {"AUTOEXEC.BAT to a file outside the drive", "AUTOEXEC.BAT", "A:\\AUTOEXEC.BAT", "OUTSIDE", 52},
        {"AUTOEXEC.BAT dangling", "AUTOEXEC.BAT", "A:\\AUTOEXEC.BAT", "GONE.BAT", 52},
        {"the restart batch", "AUTO_RUN.BAT", "AUTO_RUN.BAT", "BATCH.REAL", 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DriveTree tree;
        tree.write("A:\\VEMRO.DAT", crlf("^DEF_START\n/T 0\n^DEF_END\n*Work\nFILES=30\n#\nECHO WORK\n*End of File\n"));
        tree.write("A:\\IO.SYS", "system");
        tree.write("A:\\AUTOEXEC.BAT", crlf("ECHO USER\n"));
        tree.write("A:\\CONFIG.SYS", crlf("FILES=20\n"));
        tree.write("A:\\CONFIG.REAL", crlf("FILES=25\n"));
        tree.write("A:\\BATCH.REAL", crlf("ECHO EARLIER\n"));
        const std::string outside = tree.root + "/outside.bat";
        std::ofstream(outside, std::ios::binary) << crlf("ECHO OUTSIDE\n");
        const std::string link = tree.host(std::string("A:\\") + c.link);
        std::filesystem::remove(link);
        const std::string target = std::string(c.target) == "OUTSIDE" ? outside : c.target;
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        // The tree as it stands, but for the fast-start file that the start
        // writes before any switch, and the directory's own stamp with it.
        auto files = [&] {
            auto now = tree.snapshot();
            now.erase(tree.host("A:\\VEMRO.FST"));
            now.erase(tree.dir('A'));
            return now;
        };
        const auto before = files();

        const BinaryRun run = run_binary_in_pty({}, {"VEMRO_DRIVES=" + tree.drives_variable()});
        EXPECT_EQ(run.status, 1) << run.output;
        const std::string line = "vemro: fatal error " + std::to_string(c.code) + ": " + c.named + " (" + link +
                                 "): a symbolic link (" + link + " -> " + target +
                                 "); VEMRO switches regular files only: put the file itself there; no start-up file "
                                 "was changed";
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
        EXPECT_EQ(files(), before);
    }
}
