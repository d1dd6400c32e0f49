// --check: one definition file per trap, each with the line and message it
// must give; the demo's files and the example check clean.
#include <gtest/gtest.h>

#include <ctime>

#include "frame/fatal_error.h"
#include "host/host_run.h"
#include "support/example_files.h"

namespace {

const std::string tail = "*A\nFILES=1\n#\nECHO 1\n&A\n*End of File\n";

struct TrapCase {
    const char* name;
    std::string definitions;  // "\n" line ends, written with CR LF unless raw
    std::string where;        // the start of the line: "A:\VEMRO.DAT:12: warning: "
    std::string says;         // a piece of the message
    std::map<std::string, std::string> files = {};
    std::vector<std::string> args = {};
    bool raw = false;
};

std::string w(int line) { return "A:\\VEMRO.DAT:" + std::to_string(line) + ": warning: "; }

std::string repeat(int n, const std::string& piece) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
}

// The name of this month's schedule file, as the product builds it from the
// host's clock.
std::string this_month_file() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return "VEMS" + std::to_string(local.tm_year + 1900) + "." + std::to_string(local.tm_mon + 1);
}

std::vector<TrapCase> trap_cases() {
    return {
        {"UTF-8 instead of Shift-JIS",
         std::string(reinterpret_cast<const char*>(u8"*A\n#\n*日本語\n*End of File\n")),
         w(3),
         "the file is UTF-8, not Shift-JIS",
         {},
         {},
         false},
        {"the iconv command is named", std::string(reinterpret_cast<const char*>(u8"*日本語\n#\n*End of File\n")), w(1),
         "iconv -f UTF-8 -t CP932"},
        {"a byte that is no Shift-JIS", "*A\xFF\n#\n*End of File\n", w(1), "byte 0xFF is not Shift-JIS"},
        {"Ctrl-Z before the end",
         crlf(tail) + "\x1a*B\r\n",
         w(7),
         "a Ctrl-Z ends the file here: the 4 bytes",
         {},
         {},
         true},
        {"blank after ^DEF_START", "^DEF_START \n/T 5\n^DEF_END\n" + tail, w(1), "blanks after ^DEF_START"},
        {"blank after ^DEF_END", "^DEF_START\n/T 5\n^DEF_END \n" + tail, w(3), "blanks after ^DEF_END"},
        {"no ^DEF_END", "^DEF_START\n/T 5\n" + tail, w(1), "^DEF_START without ^DEF_END"},
        {"no ^DEF_END ends the menu", "^DEF_START\n/T 5\n" + tail,
         "A:\\VEMRO.DAT: warning: ", "a start ends with fatal error 56"},
        {"/T=30 in the block", "^DEF_START\n/T=30\n^DEF_END\n" + tail, w(2), "which reads as 0; write /T 30"},
        {"an option line without /", "^DEF_START\nT 30\n^DEF_END\n" + tail, w(2),
         "has no \"/\" in front: its first character is not read, so the option letter is \"3\""},
        {"an unknown letter", "^DEF_START\n/X 1\n^DEF_END\n" + tail, w(2), "unknown option letter \"X\""},
        {"a digit out of range", "^DEF_START\n/P 5\n^DEF_END\n" + tail, w(2), "/P takes one digit 0 to 2"},
        {"a count-down out of range", "^DEF_START\n/T 40000\n^DEF_END\n" + tail, w(2),
         "/T takes 0 (off) or 1 to 1000 seconds; \"40000\" gives -25536"},
        {"a switch without ON", "^DEF_START\n/L\n^DEF_END\n" + tail, w(2), "/L in the option block needs the word ON"},
        {"a switch without OFF", "^DEF_START\n/F ON\n^DEF_END\n" + tail, w(2),
         "/F in the option block needs the word OFF"},
        {"^DEF_FILE= naming a missing file", "^DEF_FILE=A:\\NONE.DAT\n" + tail, w(1),
         "^DEF_FILE= names A:\\NONE.DAT, which does not open"},
        {"^DEF_FILE= chain that loops",
         "^DEF_FILE=A:\\OTHER.DAT\n" + tail,
         "A:\\OTHER.DAT:2: warning: ",
         "^DEF_FILE= leads back to A:\\VEMRO.DAT",
         {{"A:\\OTHER.DAT", "; options\n^DEF_FILE=A:\\VEMRO.DAT\n"}}},
        {"more than 26 configurations", repeat(27, "*N\n#\n") + "*End of File\n", w(53), "more than 26 configurations"},
        {"*End of File misspelt", "*A\n#\n*End of file\n", w(3), "is a configuration, not the end"},
        {"*End of File missing", "*A\n#\nECHO 1\n", w(3),
         "no \"*End of File\" line: the fast-start file is never used"},
        {"a name wider than its column", "*" + std::string(40, 'N') + "\n#\n*End of File\n", w(1),
         "the name is 40 columns wide; slot A shows 33"},
        {"a * line among the free lines", "*free\n^DEF_START\n/T 5\n^DEF_END\n" + tail, w(1),
         "a \"*\" line before the option block is a free line"},
        {"a * line in a description", "*A\n#\n>>>\n*not a header\n<<<\n*End of File\n", w(4),
         "inside a description block is description text"},
        {"a password over 18 characters", "*A\n#\n$" + std::string(20, 'p') + "\n*End of File\n", w(3),
         "the password is 20 characters; only the first 18 count"},
        {"a user name over 18 characters", "*A\n#\n$$pw:" + std::string(19, 'u') + "\n*End of File\n", w(3),
         "the user name is 19 characters"},
        {"a : in a password", "*A\n#\n$ab:cd:ef\n*End of File\n", w(3),
         "a \":\" ends the password: the password is \"ab\" and the user name \"cd:ef\""},
        {"a description over 559 characters",
         "*A\n#\n>>>\n" + repeat(8, std::string(78, 'd') + "\n") + "<<<\n*End of File\n", w(3),
         "the description is 632 characters; it is cut at 559"},
        {"a description longer than the free space", "*A\n#\n>>>\n" + repeat(8, "line\n") + "<<<\n*End of File\n", w(3),
         "the description has 8 lines; the free space shows the first 7"},
        {"a line over 127 characters", "*A\nREM " + std::string(200, 'x') + "\n#\n*End of File\n", w(2),
         "the line is longer than 127 characters"},
        {"the rest of a long line read as a header", "*A\nREM " + std::string(123, 'x') + "*B\n#\n*End of File\n", w(2),
         "the rest of the long line begins with \"*\""},
        {"& naming an unmapped drive", "*A\n#\n&C\n*End of File\n", w(3), "drive C: is not mapped (VEMRO_DRIVES)"},
        {"& naming a drive without IO.SYS",
         "*A\n#\n&B\n*End of File\n",
         w(3),
         "has no IO.SYS",
         {{"B:\\README.TXT", "x"}}},
        {"@LOAD of a missing file", "*A\n@LOAD=NONE.SYS\n#\n*End of File\n", w(2), "the @LOAD file \"NONE.SYS\""},
        {"@LOAD without a name", "*A\n#\n@LOAD\n*End of File\n", w(3), "the @LOAD line names no file"},
        {"@LOAD over 49 characters", "*A\n@LOAD=" + std::string(50, 'L') + "\n#\n*End of File\n", w(2),
         "the @LOAD name is 50 characters"},
        {"an @ line in the CONFIG part", "*A\n@echo off\n#\n*End of File\n", w(2),
         "an \"@\" line in the CONFIG part is dropped"},
        {"^FUNC= without the closing quotation mark", "^FUNC=\"DATE date\n" + tail, w(1),
         "^FUNC= has no closing quotation mark"},
        {"a ^FUNC= label over six", "^FUNC=\"CALENDAR\" cal\n" + tail, w(1), "the ^FUNC= label is 8 characters"},
        {"an ^EDIT= expansion over 127", "^EDIT=" + std::string(110, 'e') + " $D $D\n" + tail, w(1),
         "is over 127 characters: the editor is not started"},
        {"HOLIDAY.DAT over 50 lines",
         tail,
         "A:\\HOLIDAY.DAT:51: warning: ",
         "only the first 50 lines are holidays",
         {{"A:\\HOLIDAY.DAT", repeat(51, "01011New Year\n")}},
         {"/S=2"}},
        {"a holiday line without its colour digit",
         tail,
         "A:\\HOLIDAY.DAT:2: warning: ",
         "a holiday line needs month, day and a colour digit",
         {{"A:\\HOLIDAY.DAT", "01011New Year\n0101\n"}},
         {"/S=2"}},
        {"a holiday that matches no day",
         tail,
         "A:\\HOLIDAY.DAT:1: warning: ",
         "month 13, day 1 matches no day",
         {{"A:\\HOLIDAY.DAT", "13011Nothing\n"}},
         {"/S=2"}},
        {"a holiday colour that is no digit",
         tail,
         "A:\\HOLIDAY.DAT:1: warning: ",
         "column 5 is the colour digit 0 to 9; \"x\" is none",
         {{"A:\\HOLIDAY.DAT", "0101xNew Year\n"}},
         {"/S=2"}},
        {"a holiday name over 49 bytes",
         tail,
         "A:\\HOLIDAY.DAT:1: warning: ",
         "the holiday's name is 50 bytes",
         {{"A:\\HOLIDAY.DAT", "01011" + std::string(50, 'n') + "\n"}},
         {"/S=2"}},
        {"a schedule line out of day order",
         tail,
         "A:\\" + this_month_file() + ":2: warning: ",
         "line 2 is day 2 for the calendar but says day 3 for the week view",
         {{"A:\\" + this_month_file(), "017 one\n037 three\n"}},
         {"/S=2"}},
        {"a schedule line without its mark column",
         tail,
         "A:\\" + this_month_file() + ":1: warning: ",
         "the line ends before column 4",
         {{"A:\\" + this_month_file(), "017\n"}},
         {"/S=2"}},
        {"a rebooter that cannot be found",
         tail,
         "A:\\VEMRO.DAT: warning: ",
         "the rebooter (R=) \"NOSUCHREBOOT.COM \" cannot be found",
         {},
         {"/R=NOSUCHREBOOT.COM"}},
    };
}

bool has_finding(const std::string& output, const std::string& where, const std::string& says) {
    for (const std::string& line : lines_of(output))
        if (line.rfind(where, 0) == 0 && line.find(says) != std::string::npos) return true;
    return false;
}

TEST(HostCheck, EachTrapGivesItsLineAndMessage) {
    for (const TrapCase& c : trap_cases()) {
        SCOPED_TRACE(c.name);
        DriveTree tree(c.files.count("B:\\README.TXT") ? std::vector<char>{'A', 'B'} : std::vector<char>{'A'});
        tree.write("A:\\IO.SYS", "");
        tree.write("A:\\VEMRO.DAT", c.raw ? c.definitions : crlf(c.definitions));
        for (const auto& [path, bytes] : c.files) tree.write(path, crlf(bytes));
        std::vector<std::string> args = {"--check"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto before = tree.snapshot();
        const HostRun run = run_vemro(tree, args);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_TRUE(has_finding(run.out, c.where, c.says)) << c.where << "..." << c.says << "\n" << run.out;
        EXPECT_EQ(tree.snapshot(), before) << "--check changed the drive";
    }
}

// The fatal error numbers an output names.
std::vector<int> fatal_numbers(const std::string& output) {
    std::vector<int> numbers;
    const std::string word = "fatal error ";
    for (std::size_t at = output.find(word); at != std::string::npos; at = output.find(word, at + 1))
        numbers.push_back(std::atoi(output.c_str() + at + word.size()));
    return numbers;
}

// What --check says a start ends with is what a start of the same tree
// (the whole program, the real readers) ends with.
TEST(HostCheck, TheEndingItForetellsIsTheEndingOfARealStart) {
    struct EndingCase {
        const char* name;
        std::string definitions;
        std::vector<std::string> args;
        int code;
    };
    const EndingCase cases[] = {
        {"a blank after ^DEF_END: the line is the option /D=EF_END", "^DEF_START\n/T 5\n^DEF_END \n" + tail, {}, 54},
        {"no ^DEF_END", "^DEF_START\n/T 5\n" + tail, {}, 56},
        {"a data directory without the file", tail, {"/D=A:\\NONE\\"}, 54},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario start;
        start.files["A:\\IO.SYS"] = "";
        start.files["A:\\VEMRO.DAT"] = crlf(c.definitions);
        start.args = c.args;
        const RunResult real = run_scenario(start);
        ASSERT_EQ(real.end.status, 1) << real.screen.dump();
        ASSERT_EQ(real.standard_error, fatal_error_message(c.code)) << utf8(real.standard_error);

        DriveTree tree;
        for (const auto& [path, bytes] : start.files) tree.write(path, bytes);
        std::vector<std::string> args = {"--check"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun run = run_vemro(tree, args);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_EQ(fatal_numbers(run.out), std::vector<int>{c.code}) << run.out;
        EXPECT_NE(run.out.find("a start ends with fatal error " + std::to_string(c.code)), std::string::npos)
            << run.out;
    }
}

TEST(HostCheck, LfOnlyLineEndsAreANoteAndLeaveTheFileClean) {
    DriveTree tree;
    tree.write("A:\\IO.SYS", "");
    tree.write("A:\\VEMRO.DAT", tail);
    const HostRun run = run_vemro(tree, {"--check"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has_finding(run.out, "A:\\VEMRO.DAT: note: ", "line ends are LF only")) << run.out;
}

TEST(HostCheck, TheExampleAndTheDemoCheckClean) {
    {
        DriveTree tree({'A', 'B'});
        tree.write("A:\\IO.SYS", "");
        tree.write("B:\\IO.SYS", "");
        tree.write("A:\\VEMRO.DAT", crlf(example_definition_file));
        const HostRun run = run_vemro(tree, {"--check"});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(has_line(run.out, "A:\\VEMRO.DAT (" + tree.dir('A') + "/VEMRO.DAT): clean")) << run.out;
    }
    DriveTree tree({'A', 'B'});
    const std::string generate = "bash '" + std::string(VEMRO_SOURCE_DIR) + "/demo/generate.sh' '" +
                                 std::string(VEMRO_SOURCE_DIR) + "/demo' '" + tree.root + "'";
    ASSERT_EQ(std::system(generate.c_str()), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--check"}, std::vector<std::string>{"--check", "A:\\VEMRO_1.DAT"},
          std::vector<std::string>{"--check", tree.dir('A') + "/VEMRO_1.DAT"},
          std::vector<std::string>{"--check", "a/VEMRO_1.DAT"}}) {
        SCOPED_TRACE(args.back());
        const HostRun run = run_vemro(tree, args);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(": clean"), std::string::npos) << run.out;
    }
}

TEST(HostCheck, AFileOutsideTheDrivesIsCheckedThroughAFreeDrive) {
    DriveTree tree;
    DriveTree elsewhere;
    elsewhere.write("A:\\MINE.DAT", crlf("*A\n#\n$ab:cd:ef\n*End of File\n"));
    const HostRun run = run_vemro(tree, {"--check", elsewhere.host("A:\\MINE.DAT")});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(has_finding(run.out, "Z:\\MINE.DAT:3: warning: ", "a \":\" ends the password")) << run.out;
}

}  // namespace
