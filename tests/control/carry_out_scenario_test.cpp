// The carrying out of a configuration in whole runs: the reader and the menu
// choose it, the driver carries it out to the restart.
#include <gtest/gtest.h>

#include <string>

#include "support/test_machine.h"

namespace {

const std::string definitions = crlf(
    "*Plain\nFILES=30\n#\nECHO PLAIN\n&A\n"
    "*Game\n@RUN=GAME.BAT\nFILES=10\n#\nECHO GAME\n&A\n"
    "*End of File\n");
const std::string old_autoexec = crlf("VEMRO\n");

// Builds a run with a system and an old AUTOEXEC.BAT on drive A:. The extra lines go ahead of the
// first entry. With run_commands off, commands are noted in ran but not carried out.
Scenario scenario(const std::string& extra_lines = "") {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf(extra_lines) + definitions;
    s.files["A:\\IO.SYS"] = "";
    s.files["A:\\AUTOEXEC.BAT"] = old_autoexec;
    s.args = {"/L"};
    s.run_commands = false;
    return s;
}

TEST(CarryOutScenario, CountDownSwitchesAndResetsAfterTheSeparator) {
    // No key is scripted, so the menu's count-down runs out and takes the first entry, Plain.
    const RunResult r = run_scenario(scenario());
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.end.how, EndKind::reset) << r.screen.dump();
    EXPECT_EQ(r.end.status, 0);
    EXPECT_EQ(r.screen.text(77, 16, 3), "[R]") << r.screen.dump();
    EXPECT_EQ(r.screen.cursor_column, 1);
    EXPECT_EQ(r.screen.cursor_row, 18);
    EXPECT_EQ(r.file("A:\\CONFIG.SYS"), crlf("FILES=30\n"));
    // The switch keeps the old AUTOEXEC.BAT under this name, from which the restart batch renames
    // it back.
    EXPECT_EQ(r.file("A:\\VEMRO_A.TMP"), old_autoexec);
    EXPECT_NE(r.file("A:\\VEMRO.LOG").find("Regular."), std::string::npos);
    EXPECT_TRUE(r.ran.empty());
}

TEST(CarryOutScenario, EntryCommandWritesAndLogsNothing) {
    Scenario s = scenario();
    // "B" starts the Game entry. Its command returns to the menu, so F10 is needed to end the run,
    // with status 1.
    s.script = {press('B'), wait_ms(1000), press(keys::f(10))};  // QUIT in the menu that came back
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.end.how, EndKind::exit);
    EXPECT_EQ(r.end.status, 1);
    ASSERT_EQ(r.ran.size(), 1u);
    // rfind with position 0 tests for a prefix, so whatever follows the name in the recorded
    // command does not matter.
    EXPECT_EQ(r.ran[0].rfind("GAME.BAT", 0), 0u) << r.ran[0];
    EXPECT_EQ(r.file("A:\\AUTOEXEC.BAT"), old_autoexec);
    EXPECT_FALSE(r.exists("A:\\CONFIG.SYS"));
    EXPECT_FALSE(r.exists("A:\\AUTO_RUN.BAT"));
    EXPECT_FALSE(r.exists("A:\\VEMRO.LOG"));
}

TEST(CarryOutScenario, PreRestartCommandOnAClearedScreenThenTheReset) {
    const RunResult r = run_scenario(scenario("^RB=PARK.COM\n"));
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.end.how, EndKind::reset);
    ASSERT_EQ(r.ran.size(), 1u);
    EXPECT_EQ(r.ran[0].rfind("PARK.COM", 0), 0u) << r.ran[0];
    // All 25 rows are blank, so neither the menu nor the separator is left when the command runs
    // and the reset follows.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(r.screen.row(row), std::string(80, ' ')) << r.screen.dump();
    EXPECT_EQ(r.file("A:\\CONFIG.SYS"), crlf("FILES=30\n"));
}

TEST(CarryOutScenario, RebooterThatCannotBeRunIsFatalAfterTheSwitch) {
    Scenario s = scenario();
    s.files["A:\\REBOOT.SH"] = "#!/bin/sh\n";  // not executable
    s.args.push_back("/R=A:\\REBOOT.SH");
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.end.how, EndKind::exit);
    EXPECT_EQ(r.end.status, 1);
    EXPECT_EQ(r.standard_error, "\nリブーターが実行できませんでした。(4)\n");
    // The failure comes after the files and the log are written, so both remain although the
    // program ends with status 1.
    EXPECT_EQ(r.file("A:\\CONFIG.SYS"), crlf("FILES=30\n"));
    EXPECT_NE(r.file("A:\\VEMRO.LOG").find("Regular."), std::string::npos);
}

TEST(CarryOutScenario, DataDirectoryAndLoadedFileWithBackslashSecondBytes) {
    // 表 and ソ end in 0x5C, the byte of a backslash
    const struct {
        // The value is put before the file names as it stands. Without a final backslash, "A:\\表"
        // gives "A:\\表VEMRO.DAT" in the root directory, even though the second byte of 表 equals a
        // backslash.
        const char* data_dir;
        const char* definition_path;
        const char* log_path;
        // Padded to 12 bytes: "VEMRO.DAT" is 9 and gets three blanks, "表VEMRO.DAT" is 11 and gets
        // one.
        const char* logged_name;
    } cases[] = {
        {"/D=A:\\表\\", "A:\\表\\VEMRO.DAT", "A:\\表\\VEMRO.LOG", "VEMRO.DAT   "},
        {"/D=A:\\表", "A:\\表VEMRO.DAT", "A:\\表VEMRO.LOG", "表VEMRO.DAT "},
    };
    for (const auto& c : cases) {
        Scenario s;
        // The loaded file's line must follow FILES=30 in CONFIG.SYS. Both the path and the loaded
        // text hold characters with a 0x5C second byte.
        s.files[c.definition_path] = crlf("*Plain\nFILES=30\n@LOAD=A:\\表\\ソ.SYS\n#\nECHO PLAIN\n&A\n*End of File\n");
        s.files["A:\\表\\ソ.SYS"] = crlf("DEVICE=能.SYS\n");
        s.files["A:\\IO.SYS"] = "";
        s.files["A:\\AUTOEXEC.BAT"] = old_autoexec;
        s.args = {c.data_dir, "/L"};
        s.run_commands = false;
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed);
        EXPECT_EQ(r.end.how, EndKind::reset) << c.data_dir << "\n" << r.screen.dump();
        EXPECT_EQ(r.file("A:\\CONFIG.SYS"), crlf("FILES=30\nDEVICE=能.SYS\n")) << c.data_dir;
        EXPECT_NE(r.file(c.log_path).find(std::string(" [A] ") + c.logged_name + " Regular.  \r\n"), std::string::npos)
            << c.data_dir << ": " << r.file(c.log_path);
    }
}

}  // namespace
