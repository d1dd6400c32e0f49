// The side tools in whole runs: the editor commands from the menu with their
// lines and files, and the HELP key.
#include <gtest/gtest.h>

#include <string>

#include "support/test_machine.h"

namespace {

// Line numbers: 4 "^EDIT=", 5 "*Open", 6 "*Second", 7 "*End of File".
const std::string definitions = crlf(
    "^DEF_START\n/T 0\n^DEF_END\n"
    "^EDIT=ED +$L $D\n"
    "*Open\n"
    "*Second\n"
    "*End of File\n");

Scenario scenario(const std::string& option_lines = "") {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf(option_lines) + definitions;
    s.run_commands = false;
    return s;
}

// Takes its left side by value, so the shared quit steps can be appended to a case's keys without
// changing either operand.
std::vector<ScriptStep> operator+(std::vector<ScriptStep> a, const std::vector<ScriptStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<ScriptStep> quit = {wait_ms(60'000), press(keys::f(10))};

TEST(ToolsScenario, EditorLinesAndFiles) {
    struct Case {
        const char* name;
        std::string option_lines;
        std::vector<ScriptStep> keys;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"995 opens the option block at its first line", "", {press('^')}, {"ED +1 A:\\VEMRO.DAT"}},
        {"995 is the same whichever slot is highlighted",
         "comment\n",
         {press(keys::right), press(keys::f(6))},
         {"ED +2 A:\\VEMRO.DAT"}},
        {"996 opens the highlighted configurations",
         "",
         {press('\\'), wait_ms(60'000), press(keys::right), press(keys::f(7))},
         {"ED +5 VEMRO.DAT", "ED +6 VEMRO.DAT"}},
        {"996 on an empty slot opens the end of the file",
         "",
         {press(keys::right), press(keys::right), press(keys::right), press('\\')},
         {"ED +7 VEMRO.DAT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s = scenario(c.option_lines);
        s.script = c.keys + quit;
        const RunResult r = run_scenario(s);
        // A crash leaves the whole test, so the cases after it are not run.
        ASSERT_FALSE(r.crashed);
        EXPECT_EQ(r.end.how, EndKind::exit) << r.screen.dump();
        EXPECT_EQ(r.ran, c.ran);
    }
}

// A stand-in editor that records its line argument, the file it was given
// and that file's text at that line, as an editor opening it would show.
const char* const recording_editor =
    "printf '%s|%s|%s\\n' \"$1\" \"$2\" \"$(sed -n \"${1#+}p\" \"$2\" | tr -d '\\r')\" >> \"$(dirname "
    "\"$0\")/EDITED.TXT\"\n";

TEST(ToolsScenario, EditorOpensTheExistingFileAtItsLineWhateverTheDataDirectory) {
    const std::string options = crlf("^DEF_START\n/T 0\n^DEF_END\n");
    const std::string configurations = crlf("^EDIT=sh A:\\ED.SH +$L $D\n*Open\n*Second\n*End of File\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string definition_file;  // as the host names it
        std::vector<ScriptStep> keys;
        std::string expected;  // line|file|text, the file by its MS-DOS path
    } cases[] = {
        {"D= empty", {}, "A:\\VEMRO.DAT", {press(keys::right), press('\\')}, "+3|A:\\VEMRO.DAT|*Second"},
        {"D= empty, a lower-case host file", {}, "A:\\vemro.dat", {press('\\')}, "+2|A:\\vemro.dat|*Open"},
        {"D=DATA\\",
         {"/D=DATA\\"},
         "A:\\Data\\vemro.dat",
         {press(keys::right), press(keys::f(7))},
         "+3|A:\\Data\\vemro.dat|*Second"},
        {"D=A:", {"/D=A:"}, "A:\\Vemro.Dat", {press('\\')}, "+2|A:\\Vemro.Dat|*Open"},
        {"D=A:\\DATA\\",
         {"/D=A:\\DATA\\"},
         "A:\\data\\VEMRO.DAT",
         {press(keys::right), press('\\')},
         "+3|A:\\data\\VEMRO.DAT|*Second"},
        {"the option block of a relative ^DEF_FILE=",
         {},
         "A:\\VEMRO.DAT",
         {press('^')},
         "+2|A:\\conf\\opt.dat|^DEF_START"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        s.args = c.args;
        // Added after the case's own arguments, since the configurations written below have no
        // option block of their own.
        s.args.push_back("/T=0");
        s.files[c.definition_file] = configurations;
        s.files["A:\\ed.sh"] = recording_editor;
        s.files["A:\\OPTIONS.DAT"] = crlf("^DEF_FILE=CONF\\OPT.DAT\n");
        s.files["A:\\conf\\opt.dat"] = crlf("one\n") + options;
        s.program_path = "A:\\OPTIONS.EXE";
        s.script = c.keys + quit;
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed);
        EXPECT_EQ(r.end.how, EndKind::exit) << r.screen.dump();
        std::string expected = c.expected;
        // Cuts out the middle field, the file name. In "+3|A:\VEMRO.DAT|*Second" it starts at 3
        // and the next bar is at 15, so 12 characters are replaced by the host's path, which is
        // what the editor was given.
        const std::size_t file = expected.find('|') + 1, end = expected.find('|', file);
        expected.replace(file, end - file, r.host_path(expected.substr(file, end - file)));
        // The editor appends one line per start, so the exact comparison also fails if it was
        // started twice.
        EXPECT_EQ(r.file("A:\\EDITED.TXT"), expected + "\n");
    }
}

TEST(ToolsScenario, OptionBlockInTheFileNamedByDefFile) {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf("first\n^DEF_FILE=A:\\CONF\\OPT.DAT\n") + definitions;
    s.files["A:\\CONF\\OPT.DAT"] = crlf("one\ntwo\nthree\n^DEF_START\n/T 0\n^DEF_END\n");
    s.run_commands = false;
    s.script = std::vector{press('^')} + quit;
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    ASSERT_EQ(r.ran.size(), 1u) << r.screen.dump();
    EXPECT_EQ(r.ran[0], "ED +4 A:\\CONF\\OPT.DAT");
}

TEST(ToolsScenario, HelpKeyPagesThroughTheHelpFileAndRedraws) {
    Scenario s = scenario();
    s.files["A:\\VEMRO.HLP"] = crlf("first page\n^P\nsecond page\n");
    // The first space passes the page break, the second leaves the last page and brings the menu
    // back. The wait before each snapshot gives the program time to draw.
    s.script = {press(keys::help), wait_ms(60'000), snap("first"),   press(' '),   wait_ms(60'000),
                snap("second"),    press(' '),      wait_ms(60'000), snap("menu"), press(keys::f(10))};
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.snapshots.at("first").row(1).rfind("first page", 0), 0u) << r.snapshots.at("first").dump();
    EXPECT_EQ(r.snapshots.at("second").row(1).rfind("second page", 0), 0u);
    EXPECT_NE(r.snapshots.at("menu").row(3).find("A:Open"), std::string::npos) << r.snapshots.at("menu").dump();
}

TEST(ToolsScenario, HelpKeyWithoutHelpFileLeavesTheMenuScreen) {
    Scenario s = scenario();
    // Both snapshots come from one run, with the HELP key as the only key between them, so a help
    // screen that cleared the menu would show as a difference.
    s.script = {wait_ms(60'000), snap("before"), press(keys::help), wait_ms(60'000), snap("after"), press(keys::f(10))};
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    const ScreenShot& before = r.snapshots.at("before");
    const ScreenShot& after = r.snapshots.at("after");
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(after.row(row), before.row(row)) << row;  // row 1: the clock
}

}  // namespace
