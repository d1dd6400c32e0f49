// --switch X without a terminal, as a script runs it: what it writes, what it
// refuses (and then leaves the start-up files as they were), and that the
// rebooter runs only with --reboot. The equality with a menu choice and the
// prompts on a terminal are the tmux test's (tests/e2e/switch_tmux_test.sh).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host/host_run.h"
#include "support/example_files.h"

namespace {

// Drives --switch on a small two-drive tree and judges each run by its exit status, its output and
// the files left on drive A:. The four configurations take the slots A to D in the order they
// stand here: A can be written, while B (protected), C (runs a command) and D (boots from B:) are
// each refused for a different reason. Both tests build their tree anew for every run, so no run
// sees files of another.
const std::string definitions =
    "^DEF_START\n/T 0\n/L ON\n^DEF_END\n*Plain\nFILES=30\n#\nPROMPT $P$G\n&A\n*Guarded\n#\n&A\n$pw\n*Game\n@RUN=GAME."
    "BAT\n#\n*Floppy\n#\n&B\n*End of File\n";

// IO.SYS goes on A: alone, which is what makes configuration D, with its &B, fail. The two
// start-up files hold text that no configuration contains, so a changed file can be told from an
// untouched one.
DriveTree switch_tree() {
    DriveTree tree({'A', 'B'});
    tree.write("A:\\IO.SYS", "");
    tree.write("A:\\VEMRO.DAT", crlf(definitions));
    tree.write("A:\\CONFIG.SYS", crlf("DEVICE=HIMEM.SYS\n"));
    tree.write("A:\\AUTOEXEC.BAT", crlf("ECHO BOOT\n"));
    return tree;
}

TEST(HostSwitch, RefusedChoicesLeaveTheStartUpFiles) {
    struct RefusedCase {
        const char* name;
        std::vector<std::string> args;
        std::string error;
    };
    const RefusedCase cases[] = {
        {"protected, no terminal",
         {"--switch", "B"},
         "vemro: configuration B is protected: its name or password is asked on the terminal, and there is none "
         "(/dev/tty: No such device or address); nothing written"},
        {"an entry command",
         {"--switch", "C"},
         "vemro: configuration C runs a command (@RUN=) instead of a switch; --switch does not run it; nothing "
         "written"},
        {"a boot drive without IO.SYS", {"--switch", "D"}, ""},
        {"a free slot",
         {"--switch", "Q"},
         "vemro: configuration Q cannot be chosen (no configuration in that slot); nothing written"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        DriveTree tree = switch_tree();
        const HostRun run = run_vemro(tree, c.args);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        // An empty error means the exact text is not compared; for D only the "nothing written"
        // check below looks at the message.
        if (!c.error.empty()) {
            EXPECT_EQ(run.err, c.error + "\n");
        }
        EXPECT_NE(run.err.find("nothing written"), std::string::npos);
        EXPECT_EQ(tree.read("A:\\CONFIG.SYS"), crlf("DEVICE=HIMEM.SYS\n"));
        EXPECT_EQ(tree.read("A:\\AUTOEXEC.BAT"), crlf("ECHO BOOT\n"));
        EXPECT_FALSE(tree.exists("A:\\AUTO_RUN.BAT"));
        EXPECT_FALSE(tree.exists("A:\\VEMRO.LOG"));
    }
}

TEST(HostSwitch, WritesTheConfigurationAndRunsTheRebooterOnlyWithReboot) {
    for (const bool reboot : {false, true}) {
        SCOPED_TRACE(reboot ? "--reboot" : "no --reboot");
        DriveTree tree = switch_tree();
        // Status 7 differs from the program's own 0 and 1, so it can only come from this script.
        // The script leaves its first argument in a file as proof that it ran.
        tree.write("A:\\REBOOT.SH", "#!/bin/sh\necho \"$1\" > rebooted\nexit 7\n");
        ASSERT_EQ(chmod(tree.host("A:\\REBOOT.SH").c_str(), 0755), 0);
        // The lower-case letter must select configuration A as well.
        std::vector<std::string> args = {"--switch", "a"};
        if (reboot) args.push_back("--reboot");
        args.push_back("/R=A:\\REBOOT.SH");
        const HostRun run = run_vemro(tree, args);
        // The rebooter replaces the program: its status is the rebooter's.
        EXPECT_EQ(run.status, reboot ? 7 : 0) << run.out << run.err;
        EXPECT_TRUE(has_line(run.out, "Configuration A written: the next boot starts it (restart batch AUTO_RUN.BAT)."))
            << run.out;
        // Plain's lines before "#" become the whole CONFIG.SYS, and those after it go into
        // AUTO_RUN.BAT; the earlier start-up files must survive in the two TMP files.
        EXPECT_EQ(tree.read("A:\\CONFIG.SYS"), crlf("FILES=30\n"));
        EXPECT_EQ(tree.read("A:\\VEMRO_C.TMP"), crlf("DEVICE=HIMEM.SYS\n"));
        EXPECT_EQ(tree.read("A:\\VEMRO_A.TMP"), crlf("ECHO BOOT\n"));
        EXPECT_NE(tree.read("A:\\AUTO_RUN.BAT").find(crlf("PROMPT $P$G\n")), std::string::npos);
        EXPECT_NE(tree.read("A:\\VEMRO.LOG").find("[A] VEMRO.DAT    Regular."), std::string::npos);
        EXPECT_EQ(tree.exists("A:\\rebooted"), reboot);
        if (reboot) {
            EXPECT_EQ(tree.read("A:\\rebooted"), "A:\n");
        }
    }
}

}  // namespace
