// The next boot, run by a real MS-DOS command interpreter (dosbox, headless):
// the hand-over AUTOEXEC.BAT passes to the restart batch, which brings the
// previous start-up files back and runs the configuration's AUTOEXEC lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bootswitch/dosbox_boot.h"
#include "bootswitch/switch_setup.h"
#include "support/test_machine.h"

namespace {

// The ECHO lines leave files that tell which section ran: PLAIN.TXT comes from entry 0 alone,
// MARKER.TXT and LOADED.TXT from entry 1. The second section also has an @LOAD line in both its
// parts, one in capitals and one in small letters, and a description block that must not run as
// commands.
const std::string definitions =
    "*Plain\nFILES=30\n#\nECHO PLAIN > PLAIN.TXT\n&A\n"
    "*Tools\nFILES=40\n@LOAD=DEV.SYS\n#@echo off\n"
    "ECHO LINE > MARKER.TXT\n@load=\\bat\\more.bat\n>>>\nabout\n<<<\n"
    "*End of File\n";

struct RoundTrip {
    const char* name;
    int entry;
    int drive;
    const char* data_dir;
    bool had_autoexec;
    bool had_config;
};

TEST(DosRoundTrip, TheNextBootRestoresTheFilesAndRunsTheConfiguration) {
    // A missing dosbox fails the test rather than skipping it.
    ASSERT_EQ(std::system("command -v dosbox > /dev/null 2>&1"), 0) << "dosbox is needed: apt-get install dosbox";
    const std::string old_autoexec = crlf("ECHO 起動\nA:\\VEMRO.EXE\n");
    const std::string old_config = crlf("FILES=20\nDEVICE=A:\\HIMEM.SYS\n");
    const RoundTrip cases[] = {
        {"current drive, both files", 0, 0, "", true, true},
        {"current drive, data directory, no start-up files", 1, 0, "A:\\VEMRO\\", false, false},
        {"another drive, AUTOEXEC.BAT only", 1, 1, "", true, false},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        InProcessMachine m;
        set_up_pass(c.data_dir);
        copy_text(settings.end_command, "ECHO END > END.TXT");
        // The definition path is read from paths, so set_up_pass has to come first.
        m.write_file(std::string(c.data_dir).empty() ? "A:\\VEMRO.DAT" : paths.definition_path, crlf(definitions));
        m.write_file("A:\\DEV.SYS", crlf("DEVICE=DEV.SYS\n"));
        m.write_file("A:\\BAT\\MORE.BAT", crlf("ECHO MORE > LOADED.TXT\n"));
        const std::string drive = c.drive == 0 ? "A:\\" : "B:\\";
        // IO.SYS and the old start-up files go on the drive to be booted, while the definitions
        // and the @LOAD files stay on A: even when B: is booted.
        m.write_file(drive + "IO.SYS", "");
        if (c.had_autoexec) m.write_file(drive + "AUTOEXEC.BAT", old_autoexec);
        if (c.had_config) m.write_file(drive + "CONFIG.SYS", old_config);
        choose_drive(c.entry, c.drive);
        // switch_entry returns false on success. After a failed switch the boot would prove
        // nothing, so the case stops here and shows the error text.
        ASSERT_FALSE(switch_entry(c.entry)) << machine.standard_error_record;

        ASSERT_TRUE(boot_in_dosbox(m.root, c.drive == 0 ? 'A' : 'B')) << "see " << m.root << "/dosbox.log";

        // The switch writes start-up files of its own, so where none existed before, the boot has
        // to remove them, not merely restore contents.
        EXPECT_EQ(file_present(m, drive + "AUTOEXEC.BAT"), c.had_autoexec);
        if (c.had_autoexec) {
            EXPECT_EQ(m.read_file(drive + "AUTOEXEC.BAT"), old_autoexec);
        }
        EXPECT_EQ(file_present(m, drive + "CONFIG.SYS"), c.had_config);
        if (c.had_config) {
            EXPECT_EQ(m.read_file(drive + "CONFIG.SYS"), old_config);
        }
        EXPECT_FALSE(file_present(m, drive + "VEMRO_A.TMP"));
        EXPECT_FALSE(file_present(m, drive + "VEMRO_C.TMP"));
        // The ECHO lines name no drive. They write to the current one, which boot_in_dosbox has
        // set to the boot drive, so the third case finds its files on B:.
        if (c.entry == 0) {
            EXPECT_TRUE(file_present(m, drive + "PLAIN.TXT"));
        } else {
            EXPECT_TRUE(file_present(m, drive + "MARKER.TXT"));
            EXPECT_TRUE(file_present(m, drive + "LOADED.TXT")) << "the @LOAD file's lines ran";
        }
        EXPECT_TRUE(file_present(m, drive + "END.TXT")) << "the end command ran";
    }
}

// A whole run: the count-down chooses the first configuration, the program
// switches and resets; the next boot brings the previous files back.
TEST(DosRoundTrip, AfterAWholeRun) {
    ASSERT_EQ(std::system("command -v dosbox > /dev/null 2>&1"), 0) << "dosbox is needed: apt-get install dosbox";
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf(definitions);
    s.files["A:\\IO.SYS"] = "";
    s.files["A:\\AUTOEXEC.BAT"] = crlf("A:\\VEMRO.EXE\n");
    s.files["A:\\CONFIG.SYS"] = crlf("FILES=20\n");
    // No keys are scripted, so the choice is left to the count-down; PLAIN.TXT below proves that
    // it took entry 0.
    const RunResult r = run_scenario(s);
    ASSERT_EQ(r.end.how, EndKind::reset) << r.screen.dump();

    // Boots the very tree the run left behind, with nothing prepared by hand in between.
    ASSERT_TRUE(boot_in_dosbox(r.root, 'A')) << "see " << r.root << "/dosbox.log";
    EXPECT_EQ(r.file("A:\\AUTOEXEC.BAT"), crlf("A:\\VEMRO.EXE\n"));
    EXPECT_EQ(r.file("A:\\CONFIG.SYS"), crlf("FILES=20\n"));
    EXPECT_FALSE(r.exists("A:\\VEMRO_A.TMP"));
    EXPECT_FALSE(r.exists("A:\\VEMRO_C.TMP"));
    EXPECT_TRUE(r.exists("A:\\PLAIN.TXT"));
}

}  // namespace
