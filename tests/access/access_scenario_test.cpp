// Protected configurations in whole runs: the menu chooses, the dialog asks,
// the log records and the alarm follows a refusal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/test_machine.h"

namespace {

// Whole runs of the program, checked by how they end and by the files, log lines, screens and
// commands they leave. Each test takes the common scenario, adds arguments and keys, and hands it
// to run_scenario. Key B picks the guarded entry, with password SECRET and default user USER1.
// Access granted writes its FILES=40 to CONFIG.SYS and resets; three wrong passwords write a
// Caution! line to the log and raise the alarm.
const std::string definitions = crlf(
    "^DEF_START\n/T 0\n^DEF_END\n"
    "^EDIT=ED +$L $D\n"
    "*Open\nFILES=30\n#\n&A\n"
    "*Guarded\nFILES=40\n#\n$$SECRET:USER1\n"
    "*End of File\n");

Scenario scenario() {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = definitions;
    s.files["A:\\IO.SYS"] = "";
    // Commands are not carried out but still appear in the result's ran list, which the editor
    // test relies on.
    s.run_commands = false;
    return s;
}

std::vector<ScriptStep> operator+(std::vector<ScriptStep> a, const std::vector<ScriptStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<ScriptStep> line(const std::string& text) { return type_text(text) + std::vector{press(keys::enter)}; }

// The log line without its time stamp, which moves with the virtual clock.
std::string without_stamp(const std::string& log) {
    // Only the tens digit of the minutes is fixed, so the record must be written before 08:10 on
    // the virtual clock.
    EXPECT_EQ(log.rfind("Sat Dec 05 08:0", 0), 0u) << log;
    // The stamp is 24 characters long. A shorter log is returned whole, since substr would throw
    // past its end and hide the real difference.
    return log.size() > 24 ? log.substr(24) : log;
}

TEST(AccessScenario, RightNameAndPasswordSwitchAndLogTheName) {
    Scenario s = scenario();
    s.args = {"/L"};
    // The wrong attempt before the right one must leave no record: the log holds the Regular. line
    // alone.
    s.script = std::vector{press('B')} + line("TARO") + line("WRONG") + line("SECRET");
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.end.how, EndKind::reset) << r.screen.dump();
    EXPECT_EQ(r.file("A:\\CONFIG.SYS"), crlf("FILES=40\n"));
    EXPECT_EQ(without_stamp(r.file("A:\\VEMRO.LOG")), " [B] VEMRO.DAT    Regular.  TARO\r\n");
}

TEST(AccessScenario, PasswordModeZeroSwitchesWithoutDialogAndAnEmptyUser) {
    Scenario s = scenario();
    s.args = {"/L", "/P=0"};
    s.script = {press('B')};
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.end.how, EndKind::reset) << r.screen.dump();
    EXPECT_EQ(r.file("A:\\CONFIG.SYS"), crlf("FILES=40\n"));
    // The line ends in the two blanks before the name: without the dialog, USER1 is not filled in
    // either.
    EXPECT_EQ(without_stamp(r.file("A:\\VEMRO.LOG")), " [B] VEMRO.DAT    Regular.  \r\n");
}

TEST(AccessScenario, ThreeWrongPasswordsLogTheTypedNameAndRaiseTheBuiltInAlarm) {
    Scenario s = scenario();  // no /L: a refusal is logged all the same
    // The alarm is still going when this limit on the output stops the run, hence the budget
    // ending below.
    s.output_budget = 40'000;
    s.script = std::vector{press('B')} + line("TARO") + line("A") + line("B") + line("C") + line("SECRET");
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.end.how, EndKind::budget);
    EXPECT_EQ(without_stamp(r.file("A:\\VEMRO.LOG")), " [B] VEMRO.DAT    Caution!  TARO\r\n");
    EXPECT_FALSE(r.exists("A:\\CONFIG.SYS"));
    EXPECT_EQ(r.screen.text(1, 10, 10), "DENGER!   ") << r.screen.dump();
    EXPECT_EQ(r.screen.attribute_at(1, 10), 4);
    EXPECT_GT(r.bells, 1000u);
}

// An alarm program that copies the log it is given and ends with status 7.
struct AlarmProgram {
    std::string directory;
    AlarmProgram() {
        char name[] = "/tmp/vemro-alarm.XXXXXX";
        directory = ::mkdtemp(name) ? name : "";
        const std::string path = directory + "/ALARMPRG";
        // The stream is a temporary, closed at the end of this statement; a script still open for
        // writing could not be executed.
        std::ofstream(path) << "#!/bin/sh\ncp \"$1\" \"$ALARM_RECORD\"\nexit 7\n";
        ::chmod(path.c_str(), 0755);
    }
    // The files go first, since rmdir removes only an empty directory.
    ~AlarmProgram() {
        ::unlink((directory + "/ALARMPRG").c_str());
        ::unlink((directory + "/seen.log").c_str());
        ::rmdir(directory.c_str());
    }
};

TEST(AccessScenario, AlarmProgramSeesTheClosedLogAndTheProgramEndsWithStatusOne) {
    AlarmProgram alarm;
    Scenario s = scenario();
    // The script has to run for real here, unlike in the common scenario.
    s.run_commands = true;
    s.args = {"/W=ALARMPRG A:\\VEMRO.LOG"};
    // The temporary directory lets ALARMPRG be found by its bare name; the other two are for the
    // cp inside it.
    s.environment["PATH"] = alarm.directory + ":/usr/bin:/bin";
    s.environment["ALARM_RECORD"] = alarm.directory + "/seen.log";
    s.script = std::vector{press('B')} + line("TARO") + line("A") + line("B") + line("C");
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.end.how, EndKind::exit);
    // The status is the program's own, not the 7 the alarm script ends with.
    EXPECT_EQ(r.end.status, 1);
    ASSERT_EQ(r.ran.size(), 1u);
    EXPECT_EQ(r.ran[0], "ALARMPRG A:\\VEMRO.LOG");
    // The copy was made while the alarm ran, so it shows that the record was already in the file
    // by then; the final log could not prove that.
    std::ifstream seen(alarm.directory + "/seen.log", std::ios::binary);
    std::stringstream bytes;
    bytes << seen.rdbuf();
    EXPECT_EQ(without_stamp(bytes.str()), " [B] VEMRO.DAT    Caution!  TARO\r\n");
}

TEST(AccessScenario, EscapeInTheDialogReturnsToTheMenuLoggingNothing) {
    Scenario s = scenario();
    s.args = {"/L"};
    // F10 ends the run only because ESC has led back to the menu; the snapshot before it shows the
    // guarded entry listed again.
    s.script = std::vector{press('B'), press(keys::escape), wait_ms(1000), snap("menu"), press(keys::f(10))};
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.end.how, EndKind::exit);
    EXPECT_FALSE(r.exists("A:\\VEMRO.LOG"));
    EXPECT_NE(r.snapshots.at("menu").row(3).find("Guarded"), std::string::npos) << r.snapshots.at("menu").dump();
}

TEST(AccessScenario, EditingPasswordRefusedThreeTimesRebuildsWithoutLogOrAlarm) {
    Scenario s = scenario();
    s.args = {"/L", "/Z=EDIT"};
    s.script = std::vector{press('^')} + line("A") + line("B") + line("C") +
               std::vector{wait_ms(60'000), snap("menu"), press('\\')} + line(" e d i t ") +
               std::vector{wait_ms(1000), press(keys::f(10))};
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.end.how, EndKind::exit);
    EXPECT_EQ(r.end.status, 1);
    ASSERT_EQ(r.ran.size(), 1u);  // only the granted second command
    // The 5 is the line of *Open in the definitions, after three option lines and the ^EDIT= line.
    EXPECT_EQ(r.ran[0], "ED +5 VEMRO.DAT");
    EXPECT_FALSE(r.exists("A:\\VEMRO.LOG"));
    const ScreenShot& menu = r.snapshots.at("menu");
    EXPECT_NE(menu.row(3).find("Open"), std::string::npos) << menu.dump();
    EXPECT_EQ(menu.row(12).find("Password"), std::string::npos) << menu.dump();
}

}  // namespace
