// --check: one definition file per trap, each with the line and message it
// must give, and the fatal error it foretells checked against a real start
// or switch of the same files; valid files, the demo's and the example's
// check clean.
#include <gtest/gtest.h>

#include <ctime>

#include "frame/fatal_error.h"
#include "host/host_run.h"
#include "support/example_files.h"

namespace {

// Six lines that give one complete configuration and the end line. The rows put their own lines in
// front of it, so the line number a row expects counts only those. Where the trap comes after it,
// as in the Ctrl-Z row, the number is 7.
const std::string tail = "*A\nFILES=1\n#\nECHO 1\n&A\n*End of File\n";

// One row is one text and one expected warning. The rows are filled by position, so a new field
// belongs at the end with a default, and a row that sets a late field has to spell out the ones
// before it, hence the runs of {} and false.
struct TrapCase {
    const char* name;
    std::string definitions;  // "\n" line ends, written with CR LF unless raw
    std::string where;        // the start of the line: "A:\VEMRO.DAT:12: warning: "
    std::string says;         // a piece of the message
    // Further files by DOS path. Their text goes through crlf() even when raw is set, because raw
    // speaks for the definitions alone.
    std::map<std::string, std::string> files = {};
    // Options put after --check, and given again to the real start or switch, so both runs see the
    // same settings.
    std::vector<std::string> args = {};
    // Set for the Ctrl-Z row, which converts the tail itself and then appends bytes that have to
    // stay as written: the four after the Ctrl-Z are "*", "B", CR and LF, the count its message
    // names.
    bool raw = false;
    // A value other than 0 also enters the row in the comparison with a real run. 0 only leaves it
    // out of that: "no ^DEF_END" has the same text as the row after it, which carries 56.
    int fatal = 0;    // the fatal error foretold, 0 none
    char chosen = 0;  // 0: a start ends with it; a letter: a switch of that configuration
};

std::string w(int line) { return "A:\\VEMRO.DAT:" + std::to_string(line) + ": warning: "; }

// Gives an empty string for n of 0 or less.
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
    // tm_year counts from 1900 and tm_mon from 0, and the month is not padded: March 1992 gives
    // VEMS1992.3, December VEMS1992.12.
    return "VEMS" + std::to_string(local.tm_year + 1900) + "." + std::to_string(local.tm_mon + 1);
}

std::vector<TrapCase> trap_cases() {
    // The count-down rows expect 16-bit wrap-around: 40000 - 65536 = -25536, and 32768 becomes
    // -32768. The 50-character @LOAD row supplies the file it names, so that the length and not a
    // missing file is what gives error 55. The UTF-8 rows use u8 literals, whose bytes are UTF-8
    // whatever character set the compiler uses for plain strings.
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
        {"no ^DEF_END ends the menu",
         "^DEF_START\n/T 5\n" + tail,
         "A:\\VEMRO.DAT: warning: ",
         "a start ends with fatal error 56",
         {},
         {},
         false,
         56},
        {"a blank after ^DEF_END: the line is the option /D=EF_END",
         "^DEF_START\n/T 5\n^DEF_END \n" + tail,
         "A:\\EF_ENDVEMRO.DAT: warning: ",
         "a start ends with fatal error 54",
         {},
         {},
         false,
         54},
        {"a data directory without the file",
         tail,
         "A:\\NONE\\VEMRO.DAT: warning: ",
         "a start ends with fatal error 54",
         {},
         {"/D=A:\\NONE\\"},
         false,
         54},
        {"/T=30 in the block", "^DEF_START\n/T=30\n^DEF_END\n" + tail, w(2), "which reads as 0; write /T 30"},
        {"an option line without /", "^DEF_START\nT 30\n^DEF_END\n" + tail, w(2),
         "has no \"/\" in front: its first character is not read, so the option letter is \"3\""},
        {"an unknown letter", "^DEF_START\n/X 1\n^DEF_END\n" + tail, w(2), "unknown option letter \"X\""},
        {"a digit out of range", "^DEF_START\n/P 5\n^DEF_END\n" + tail, w(2), "/P takes one digit 0 to 2"},
        {"a count-down out of range", "^DEF_START\n/T 40000\n^DEF_END\n" + tail, w(2),
         "/T 40000 gives -25536: the count-down chooses configuration A at once"},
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
         "the name is 40 columns wide; slot A shows 33, and the menu draws the rest over slot B"},
        {"a name of 126 columns runs over three slots", "*" + std::string(127, 'N') + "\n#\n*End of File\n", w(1),
         "the name is 126 columns wide; slot A shows 33, and the menu draws the rest over slots B, C, D"},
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
        {"@LOAD of a missing file",
         "*A\n@LOAD=NONE.SYS\n#\n*End of File\n",
         w(2),
         "the @LOAD file \"NONE.SYS\" (",
         {},
         {},
         false,
         55,
         'A'},
        {"@LOAD without a name",
         "*A\n#\n@LOAD\n*End of File\n",
         w(3),
         "the @LOAD line names no file",
         {},
         {},
         false,
         55,
         'A'},
        {"@LOAD over 49 characters",
         "*A\n@LOAD=" + std::string(50, 'L') + "\n#\n*End of File\n",
         w(2),
         "the @LOAD name is 50 characters; a name over 49 is not opened: the switch ends with fatal error 55",
         {{"A:\\" + std::string(50, 'L'), "DEVICE=X\n"}},
         {},
         false,
         55,
         'A'},
        {"@LOAD of a file without a last line end",
         "*A\n@LOAD=X.SYS\nFILES=1\n#\n*End of File\n",
         w(2),
         "the @LOAD file \"X.SYS\" does not end with a line end: its last line \"DEVICE=X\" and the line written "
         "after it join into one",
         {{"A:\\X.SYS", "DEVICE=X"}}},
        {"a $ line above the first header", "$secret\n*A\n#\n*End of File\n", w(1),
         "a \"$\" line before the first configuration protects nothing"},
        {"an & line above the first header", "&B\n*A\n#\n*End of File\n", w(1),
         "an \"&\" line before the first configuration sets no drive"},
        {"an @RUN= line above the first header", "@RUN=GAME.BAT\n*A\n#\n*End of File\n", w(1),
         "an @RUN= line before the first configuration belongs to no configuration"},
        {"$SECRET in the CONFIG part", "*A\nFILES=1\n$SECRET\n#\n*End of File\n", w(3),
         "a \"$\" line in the CONFIG part of A is copied into CONFIG.SYS as it stands, the password in the clear"},
        {"& in the CONFIG part", "*A\n&A\n#\n*End of File\n", w(2),
         "an \"&\" line in the CONFIG part of A is copied into CONFIG.SYS"},
        {">>> in the CONFIG part", "*A\n>>>\nabout A\n<<<\n#\n*End of File\n", w(2),
         "a \">>>\" description block in the CONFIG part of A is copied into CONFIG.SYS"},
        {"^EDIT= in the CONFIG part", "*A\n^EDIT=ed $D\n#\n*End of File\n", w(2),
         "a program-wide line in the CONFIG part of A is also copied into CONFIG.SYS"},
        {"^RB= in the AUTOEXEC part", "*A\n#\n^RB=sync\n*End of File\n", w(3),
         "a program-wide line in the AUTOEXEC part of A is also copied into the restart batch"},
        {"no # line", "*A\nFILES=1\nPROMPT $P$G\n&A\n*End of File\n", w(1),
         "configuration A has no \"#\" line in column 1: all its lines, AUTOEXEC lines (PROMPT, PATH) and \"&\" lines "
         "included, go into CONFIG.SYS"},
        {"an indented #", "*A\nFILES=1\n #\nPROMPT $P$G\n*End of File\n", w(3), "an indented \"#\" is no separator"},
        {"lower-case ^def_start", "^def_start\n/T 5\n^def_end\n" + tail, w(1),
         "\"^def_start\" is not the marker ^DEF_START: markers are matched exactly"},
        {"lower-case @run=", "*A\n#\n@run=GAME.BAT\n*End of File\n", w(3), "\"@run=\" is not the marker @RUN="},
        {"a header of blanks", "* \n#\n*End of File\n", w(1),
         "the header holds only blanks: slot A is listed without a name but can be chosen"},
        {"^L= with /F OFF", "^DEF_START\n/F OFF\n^DEF_END\n*A\n^L=99\n#\n*End of File\n", w(5),
         "^L= sets the line number of A to 99 (with /F OFF it is honoured)"},
        {"a data directory without its final backslash",
         tail,
         "A:\\VEMRO.DAT: warning: ",
         "the data directory (D=) \"A:\\DATA\" is put in front of the file names as it stands",
         {},
         {"/D=A:\\DATA"}},
        {"a single-digit option with more", "^DEF_START\n/M 12\n^DEF_END\n" + tail, w(2),
         "/M reads only the first character of its value: \"12\" gives 1"},
        {"a count-down with more than digits", "^DEF_START\n/T 1.5\n^DEF_END\n" + tail, w(2),
         "/T reads the digits up to the first other character: \"1.5\" gives 1"},
        {"a protection after *End of File", "*A\n#\n*B\n#\n*End of File\n$pw\n", w(6),
         "\"$pw\" stands after \"*End of File\" and still acts on configuration B"},
        {"blanks inside an option value", "^DEF_START\n/E echo bye now\n^DEF_END\n" + tail, w(2),
         "blanks are dropped from option-block values: \"echo bye now\" becomes \"ECHOBYENOW\""},
        {"a count-down of -1 on the command line",
         tail,
         "A:\\VEMRO.DAT: warning: ",
         "the count-down (/T) is -1: it chooses configuration A at once",
         {},
         {"/T=-1"}},
        {"a count-down of 32768 on the command line",
         tail,
         "A:\\VEMRO.DAT: warning: ",
         "the count-down (/T) is -32768: it chooses configuration A at once",
         {},
         {"/T=32768"}},
        {"a switch left pending: the next one ends with 52",
         tail,
         w(1),
         "choosing A ends with fatal error 52",
         {{"A:\\AUTOEXEC.BAT", "ECHO MINE\n"}, {"A:\\VEMRO_A.TMP", "ECHO OLD\n"}},
         {},
         false,
         52,
         'A'},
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
         "the rebooter (R=) \"NOSUCHREBOOT.COM \" cannot be found: every switch ends with fatal error 50",
         {},
         {"/R=NOSUCHREBOOT.COM"},
         false,
         50,
         'A'},
    };
}

// Place and message have to stand on the same output line, so the right text reported for the
// wrong line does not count. Other findings in the output are ignored, which lets a row test one
// of several warnings its text gives.
bool has_finding(const std::string& output, const std::string& where, const std::string& says) {
    // rfind from position 0 can match only at the start of the line, so a path quoted inside a
    // message is not taken for the place of the finding.
    for (const std::string& line : lines_of(output))
        if (line.rfind(where, 0) == 0 && line.find(says) != std::string::npos) return true;
    return false;
}

// Each row gets a tree of its own, so files of one row cannot change the findings of the next.
TEST(HostCheck, EachTrapGivesItsLineAndMessage) {
    for (const TrapCase& c : trap_cases()) {
        SCOPED_TRACE(c.name);
        // Drive B: is mapped only for the row that writes B:\README.TXT, which needs a drive that
        // exists but holds no IO.SYS. The other rows run with A: alone, and the row with "&C"
        // relies on C: being unmapped.
        DriveTree tree(c.files.count("B:\\README.TXT") ? std::vector<char>{'A', 'B'} : std::vector<char>{'A'});
        // The tail holds "&A", and a drive named by "&" is expected to hold IO.SYS. An empty file
        // is enough, as the clean cases below show with the same set-up.
        tree.write("A:\\IO.SYS", "");
        tree.write("A:\\VEMRO.DAT", c.raw ? c.definitions : crlf(c.definitions));
        for (const auto& [path, bytes] : c.files) tree.write(path, crlf(bytes));
        std::vector<std::string> args = {"--check"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Taken after the last write and before the run, so that any difference found afterwards
        // comes from --check itself.
        const auto before = tree.snapshot();
        const HostRun run = run_vemro(tree, args);
        // Status 1 means that at least one warning was given; a clean file, or one with only a
        // note, gives 0.
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_TRUE(has_finding(run.out, c.where, c.says)) << c.where << "..." << c.says << "\n" << run.out;
        EXPECT_EQ(tree.snapshot(), before) << "--check changed the drive";
    }
}

// The fatal error numbers an output names.
std::vector<int> fatal_numbers(const std::string& output) {
    // Repeats are kept and the order is that of the output. A text that names error 55 twice gives
    // {55, 55}, which is not equal to the {55} a row expects.
    std::vector<int> numbers;
    const std::string word = "fatal error ";
    // atoi reads the digits right after the word and stops at the first other character, so "fatal
    // error 55: ..." gives 55. It gives 0 where no digit follows.
    for (std::size_t at = output.find(word); at != std::string::npos; at = output.find(word, at + 1))
        numbers.push_back(std::atoi(output.c_str() + at + word.size()));
    return numbers;
}

// What --check says a start or a switch ends with is what a start of the
// same tree (the whole program, the real readers) or a real switch of the
// configuration (--switch, the menu's own writer, on the real drive) ends with.
TEST(HostCheck, TheEndingItForetellsIsTheEndingOfARealStartOrSwitch) {
    // Counts the rows compared, so that the test cannot pass by skipping them all.
    int foretold = 0;
    for (const TrapCase& c : trap_cases()) {
        if (c.fatal == 0) continue;
        SCOPED_TRACE(c.name);
        ++foretold;
        // The files are collected once and used for both the tree and the in-process start, so the
        // foretold and the real ending come from the same bytes.
        std::map<std::string, std::string> files = {{"A:\\IO.SYS", ""},
                                                    {"A:\\VEMRO.DAT", c.raw ? c.definitions : crlf(c.definitions)}};
        // Assignment by path: a row that named IO.SYS or VEMRO.DAT here would replace the standard
        // one.
        for (const auto& [path, bytes] : c.files) files[path] = crlf(bytes);

        DriveTree tree;
        for (const auto& [path, bytes] : files) tree.write(path, bytes);
        std::vector<std::string> args = {"--check"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun check = run_vemro(tree, args);
        EXPECT_EQ(check.status, 1) << check.out << check.err;
        // The whole list is compared, so --check has to name this error exactly once and no other.
        EXPECT_EQ(fatal_numbers(check.out), std::vector<int>{c.fatal}) << check.out;

        const std::string message = fatal_error_message(c.fatal);
        // With no letter the ending comes while the program starts, so it runs in-process from the
        // files and options; no key presses are set here. The rows of this kind end with 54 or 56.
        if (c.chosen == 0) {
            Scenario start;
            start.files = files;
            start.args = c.args;
            const RunResult real = run_scenario(start);
            EXPECT_EQ(real.end.status, 1) << real.screen.dump();
            // The in-process run records standard error as the program's own bytes, so the message
            // is compared whole and unconverted. utf8() only makes the failure text readable.
            EXPECT_EQ(real.standard_error, message) << utf8(real.standard_error);
            continue;
        }
        std::vector<std::string> switch_args = {"--switch", std::string(1, c.chosen)};
        // Error 50 concerns the rebooter, so its row asks for the reboot as well. The rows for 52
        // and 55 switch without it.
        if (c.fatal == 50) switch_args.push_back("--reboot");
        switch_args.insert(switch_args.end(), c.args.begin(), c.args.end());
        // The switch runs on the tree --check has just read, which is sound only because --check
        // leaves the drive unchanged, as the test above requires for each row.
        const HostRun real = run_vemro(tree, switch_args);
        EXPECT_EQ(real.status, 1) << real.out << real.err;
        // The host program prints the message in UTF-8 after "vemro: ", without the first and last
        // characters of the stored text: of 10 characters, substr(1, 8) keeps the second to the
        // ninth. The message must not be empty, or substr throws.
        EXPECT_NE(real.err.find("vemro: " + utf8(message.substr(1, message.size() - 2))), std::string::npos)
            << real.err;
        EXPECT_EQ(fatal_numbers(real.err), std::vector<int>{c.fatal}) << real.err;
    }
    // The table has eight such rows, three for a start and five for a switch. A row that loses its
    // number makes this fail instead of going untested.
    EXPECT_GE(foretold, 8);
}

// The tail is written without crlf(), so its lines end in LF alone. The finding carries no line
// number, since it concerns the whole file, and as a note it leaves the status at 0.
TEST(HostCheck, LfOnlyLineEndsAreANoteAndLeaveTheFileClean) {
    DriveTree tree;
    tree.write("A:\\IO.SYS", "");
    tree.write("A:\\VEMRO.DAT", tail);
    const HostRun run = run_vemro(tree, {"--check"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has_finding(run.out, "A:\\VEMRO.DAT: note: ", "line ends are LF only")) << run.out;
}

// Files at the limits of what the readers and the writer take whole.
TEST(HostCheck, ValidFilesCheckClean) {
    struct CleanCase {
        const char* name;
        std::string definitions;
        std::map<std::string, std::string> files = {};
    };
    // C0 to C25, one for each slot letter A to Z. One more is the trap "more than 26
    // configurations".
    std::string twenty_six;
    for (int i = 0; i < 26; ++i)
        twenty_six += "*C" + std::to_string(i) + "\nFILES=" + std::to_string(i) + "\n#\nECHO\n&A\n";
    // 45 letters and the 4 of ".SYS"; the trap row uses 50, the first length that is not opened.
    const std::string load_name = std::string(45, 'L') + ".SYS";  // 49 characters
    // These cases stand at or just inside the limits the trap rows cross, so moving a limit means
    // changing both tables. Seven description lines of 78 characters count 7 * 79 = 553, within
    // 559 and within the seven lines shown; "REM " and 122 letters make 126 characters. In the
    // first case the second byte 0x5C is also the code of the backslash, and must not be read as
    // one.
    const CleanCase cases[] = {
        {"Shift-JIS names and lines with a 0x5C second byte",
         "*表示ソフト\nDEVICE=A:\\表\\ソ.SYS\n#\nECHO 能力表\n&A\n*能\n#\n*End of File\n"},
        {"26 configurations", twenty_six + "*End of File\n"},
        {"names that just fit their slots", "*" + std::string(33, 'N') + "\n#\n*" + std::string(41, 'M') + "\n#\n*" +
                                                repeat(16, "表") + "\n#\n*End of File\n"},
        {"blocks and fields at their limits",
         "^FUNC=\"ABCDEF\" date\n*A\nREM " + std::string(122, 'x') + "\n#\n&A\n$$" + std::string(18, 'p') + ":" +
             std::string(18, 'u') + "\n>>>\n" + repeat(7, std::string(78, 'd') + "\n") + "<<<\n*End of File\n"},
        {"an @LOAD name of 49 characters",
         "*A\n@LOAD=" + load_name + "\n#\n*End of File\n",
         {{"A:\\" + load_name, "DEVICE=X.SYS\n"}}},
        {"a ^DEF_FILE= chain",
         "^DEF_FILE=A:\\OPT.DAT\n*A\nFILES=1\n#\nECHO 1\n*End of File\n",
         {{"A:\\OPT.DAT", "^DEF_FILE=A:\\OPT2.DAT\n"}, {"A:\\OPT2.DAT", "^DEF_START\n/T 5\n/L ON\n^DEF_END\n"}}},
        {"every option written right",
         "^DEF_START\n/T 30\n/L ON\n/P 2\n/M 5\n/C 7\n/S 1\n/A 3\n/F OFF\n/O ON\n/K ON\n/E ECHO\n/B OFF\n/N "
         "OFF\n/D A:\\\n^DEF_END\n*A\n#\n*End of File\n"},
        {"protections, an entry command without #, a nameless slot",
         "*Named\n#\n$\n*Both\n#\n$$pw:USER\n*Game\n@RUN=GAME.BAT\n*\n*End of File\n"},
    };
    for (const CleanCase& c : cases) {
        SCOPED_TRACE(c.name);
        DriveTree tree;
        tree.write("A:\\IO.SYS", "");
        // Only the line ends are converted. The Japanese names therefore reach the file in the
        // bytes the compiler gave the plain literals, which have to be Shift-JIS for these cases
        // to be clean.
        tree.write("A:\\VEMRO.DAT", crlf(c.definitions));
        for (const auto& [path, bytes] : c.files) tree.write(path, crlf(bytes));
        const HostRun run = run_vemro(tree, {"--check"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        // Looked for besides the status, because a run that gives only notes also ends with 0.
        EXPECT_NE(run.out.find(": clean"), std::string::npos) << run.out;
    }
}

TEST(HostCheck, TheExampleAndTheDemoCheckClean) {
    {
        // The example's configurations name both A: and B: with "&" lines, so both drives are
        // mapped and each gets an IO.SYS.
        DriveTree tree({'A', 'B'});
        tree.write("A:\\IO.SYS", "");
        tree.write("B:\\IO.SYS", "");
        tree.write("A:\\VEMRO.DAT", crlf(example_definition_file));
        const HostRun run = run_vemro(tree, {"--check"});
        EXPECT_EQ(run.status, 0) << run.out;
        // The clean line names the file twice, by its DOS path and, in brackets, by its place on
        // the host.
        EXPECT_TRUE(has_line(run.out, "A:\\VEMRO.DAT (" + tree.dir('A') + "/VEMRO.DAT): clean")) << run.out;
    }
    DriveTree tree({'A', 'B'});
    // The script gets the demo's directory and the root of the tree it is to fill. The single
    // quotes keep paths with blanks in one piece.
    const std::string generate = "bash '" + std::string(VEMRO_SOURCE_DIR) + "/demo/generate.sh' '" +
                                 std::string(VEMRO_SOURCE_DIR) + "/demo' '" + tree.root + "'";
    // An assertion that stops the test: without the generated files the checks below would say
    // nothing about the demo.
    ASSERT_EQ(std::system(generate.c_str()), 0);
    // Replaces the variable with the tree's own mapping of A: and B: plus C:, so the two directory
    // drives stay as they were.
    const std::map<std::string, std::string> with_image = {
        {"VEMRO_DRIVES", tree.drives_variable() + ",C=" + tree.root + "/c.img"}};  // the demo's image drive
    // The first run names no file and takes the standard one. The other three name the same
    // VEMRO_1.DAT as a DOS path, as a full host path and as a relative host path, and each form
    // has to be accepted.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--check"}, std::vector<std::string>{"--check", "A:\\VEMRO_1.DAT"},
          std::vector<std::string>{"--check", tree.dir('A') + "/VEMRO_1.DAT"},
          std::vector<std::string>{"--check", "a/VEMRO_1.DAT"}}) {
        SCOPED_TRACE(args.back());
        const HostRun run = run_vemro(tree, args, with_image);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(": clean"), std::string::npos) << run.out;
    }
}

// A file outside the drives is read through a free drive letter, and named
// as it was given.
TEST(HostCheck, AFileOutsideTheDrivesIsCheckedThroughAFreeDrive) {
    // Only this tree's drives are given to the program. It gets no VEMRO.DAT, so a finding can
    // come only from the file named on the command line.
    DriveTree tree;
    DriveTree elsewhere;
    elsewhere.write("A:\\MINE.DAT", crlf("*A\n#\n$ab:cd:ef\n*End of File\n"));
    const std::string file = elsewhere.host("A:\\MINE.DAT");
    const HostRun run = run_vemro(tree, {"--check", file});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    // The prefix is the host path exactly as passed, where a file on a mapped drive is reported by
    // its DOS path.
    EXPECT_TRUE(has_finding(run.out, file + ":3: warning: ", "a \":\" ends the password")) << run.out;
    // The borrowed drive letter is internal to the check and must not show in its messages.
    EXPECT_EQ(run.out.find("Z:"), std::string::npos) << run.out;
}

}  // namespace
