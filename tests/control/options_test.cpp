/*
 * Tests how options reach the global settings, paths and systems: from the ^DEF_START block of an
 * option file and from the command line, with defaults underneath. The file tests write to an
 * in-process machine, call run_read_options and then look at those globals, so each check belongs
 * to the pass just before it. The machine lasts for one test, and files written earlier in that
 * test stay until they are replaced. The usage text is tested apart, through whole runs with
 * run_scenario.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/options.h"
#include "deffile/data_mode.h"
#include "deffile/pass_fixture.h"
#include "state/program_state.h"
#include "support/test_machine.h"

namespace {

struct Options : testing::Test {
    InProcessMachine m;
    // A:\VEMRO.DAT with an option block of the given lines.
    void option_block(const std::string& lines) {
        // The lines must bring their own line ends. Without the last one, ^DEF_END would join the
        // last option and no longer be a marker.
        m.write_file("A:\\VEMRO.DAT", crlf("^DEF_START\n" + lines + "^DEF_END\n*End of File\n"));
    }
};

// The check takes no argument because it reads the globals that the pass has filled, so it must
// run before the next pass.
struct OptionCase {
    const char* name;
    std::string block;  // lines of the option block; empty: no option file
    std::vector<std::string> args;
    std::function<void()> check;
};

TEST_F(Options, OptionBlockAndCommandLineByCase) {
    // Each pass starts from the defaults again, so a case need not undo the one before: "no lead
    // character" expects 15 right after a case that left 0. In the block, "/T=30" becomes the
    // argument "/T==30", whose value "=30" reads as 0. An argument of 40000 wraps to 40000 - 65536
    // = -25536.
    const std::vector<OptionCase> cases = {
        {"command line wins", "/T 30\n", {"/T=0"}, [] { EXPECT_EQ(settings.auto_run_seconds, 0); }},
        {"block value after blanks", "/T 30      ; count-down\n", {}, [] { EXPECT_EQ(settings.auto_run_seconds, 30); }},
        {"'=' in the block reads as 0", "/T=30\n", {}, [] { EXPECT_EQ(settings.auto_run_seconds, 0); }},
        {"no lead character", "T 30\n", {}, [] { EXPECT_EQ(settings.auto_run_seconds, 15); }},
        {"block is upper-cased", "/t 20\n", {}, [] { EXPECT_EQ(settings.auto_run_seconds, 20); }},
        {"comment line", "; /T 99\n", {}, [] { EXPECT_EQ(settings.auto_run_seconds, 15); }},
        {"T as signed 16 bits", "", {"/T=40000"}, [] { EXPECT_EQ(settings.auto_run_seconds, -25536); }},
        {"/L ON", "/L ON\n", {}, [] { EXPECT_EQ(settings.log_enabled, 1); }},
        {"/LON", "/LON\n", {}, [] { EXPECT_EQ(settings.log_enabled, 1); }},
        {"/L OFF", "/L OFF\n", {}, [] { EXPECT_EQ(settings.log_enabled, 0); }},
        {"/F OFF", "/F OFF\n", {}, [] { EXPECT_EQ(settings.file_flags & write_fast_start, 0); }},
        {"/F ON", "/F ON\n", {}, [] { EXPECT_EQ(settings.file_flags, write_fast_start); }},
        {"/O ON and /K ON",
         "/O ON\n/K ON\n",
         {},
         [] {
             // The /O option adds its bit and leaves the default write_fast_start standing, hence
             // the comparison of the whole value.
             EXPECT_EQ(settings.file_flags, write_fast_start | list_config);
             EXPECT_EQ(settings.name_required, 0);
         }},
        {"/B OFF and /N OFF",
         "/B OFF\n/N OFF\n",
         {},
         [] {
             EXPECT_EQ(settings.error_bell, 0);
             EXPECT_EQ(settings.show_all_slots, 0);
         }},
        {"lower case argument", "", {"/p=2"}, [] { EXPECT_EQ(settings.password_mode, 2); }},
        {"mark colour",
         "",
         {"/M=5"},
         [] {
             // The digit is added to 30, so 5 gives 35, and the attribute is the one that belongs
             // to code 35.
             EXPECT_EQ(settings.mark_colour, 35);
             EXPECT_EQ(settings.mark_attribute, 5);
         }},
        {"cursor colour",
         "",
         {"/C=7"},
         [] {
             // Cursor colours count from 40: 7 gives 47, whose attribute is 512 + 15 = 527.
             EXPECT_EQ(settings.cursor_colour, 47);
             EXPECT_EQ(settings.cursor_attribute, 527);
         }},
        {"S=2 keeps KALN",
         "",
         {"/S=2"},
         [] {
             EXPECT_EQ(settings.free_space_mode, 2);
             EXPECT_STREQ(systems.key_labels[8], " KALN ");
         }},
        {"S=1 blanks f9",
         "",
         {"/S=1"},
         [] {
             // The label is overwritten with six blanks, not emptied, so it keeps its width.
             EXPECT_EQ(settings.free_space_mode, 1);
             EXPECT_STREQ(systems.key_labels[8], "      ");
         }},
        {"S outside 0 to 2 is refused",
         "/S 2\n",
         {"/S=7"},
         [] {
             // The refused 7 leaves the 2 from the block in force; it does not bring back the
             // default 0.
             EXPECT_EQ(settings.free_space_mode, 2);
             EXPECT_STREQ(systems.key_labels[8], " KALN ");
         }},
        {"rebooter with one blank", "", {"/R=REBOOT.COM"}, [] { EXPECT_STREQ(settings.rebooter, "REBOOT.COM "); }},
        {"first and third characters not examined",
         "",
         {"-d:a:\\data\\"},
         [] {
             // The letter is taken from the second character and the value from the fourth on, so
             // "-d:" works like "/D=". The value is upper-cased, and the file names are put
             // straight behind it. No backslash is supplied, so the directory must end in one.
             EXPECT_STREQ(settings.data_dir, "A:\\DATA\\");
             EXPECT_STREQ(paths.definition_path, "A:\\DATA\\VEMRO.DAT");
             EXPECT_STREQ(paths.fast_start_path, "A:\\DATA\\VEMRO.FST");
             EXPECT_STREQ(paths.restart_batch_path, "A:\\DATA\\AUTO_RUN.BAT");
             EXPECT_STREQ(paths.log_path, "A:\\DATA\\VEMRO.LOG");
             EXPECT_STREQ(paths.help_path, "A:\\DATA\\VEMRO.HLP");
         }},
        {"data directory is a plain prefix",
         "/D A:\\DATA\n",
         {},
         [] { EXPECT_STREQ(paths.definition_path, "A:\\DATAVEMRO.DAT"); }},
        {"text and number options",
         "/W ALARM.EXE\n/E END.BAT\n/Z secret\n/A 3\n",
         {"/U=0"},
         [] {
             // The scheduler colour stays the plain digit, unlike the mark and cursor colours,
             // which get 30 or 40 added.
             EXPECT_STREQ(settings.alarm_program, "ALARM.EXE");
             EXPECT_STREQ(settings.end_command, "END.BAT");
             EXPECT_STREQ(settings.edit_password, "SECRET");
             EXPECT_EQ(settings.scheduler_colour, 3);
             EXPECT_EQ(settings.click_frequency, 0);
         }},
        {"values without a value are empty",
         "/D A:\\X\\\n/P 0\n/W ALARM\n/T 30\n",
         {"/D", "/P", "/W=", "/T"},
         [] {
             // The block sets real values first, so the empty texts and the 0 seconds can only
             // come from the bare arguments applied after it.
             EXPECT_STREQ(settings.data_dir, "");
             EXPECT_EQ(settings.password_mode, 0);  // no first character: unchanged
             EXPECT_STREQ(settings.alarm_program, "");
             EXPECT_EQ(settings.auto_run_seconds, 0);
         }},
        {"unknown letters and short arguments",
         "/X 1\n/\n",
         {"/", "/Q=3", ""},
         [] {
             // The defaults 15 and 1 show that unknown letters, a lone "/" and an empty argument
             // leave these settings alone.
             EXPECT_EQ(settings.auto_run_seconds, 15);
             EXPECT_EQ(settings.password_mode, 1);
         }},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one machine, so a case without a block must overwrite the file, or the
        // block of the case before would still apply.
        if (c.block.empty())
            m.write_file("A:\\VEMRO.DAT", "");
        else
            option_block(c.block);
        run_read_options(c.args);
        c.check();
    }
}

// A block line is turned into an argument in command line form: comment, blanks and tabs go,
// letters become capitals and "=" is put behind the option letter, so "/t\t3 0" ends as "/T=30".
// For switches, ON or OFF decides whether the bare letter is passed at all. For F it is OFF that
// passes it, because the letter turns the writing of the fast-start file off. An empty result
// means that the line gives no option.
TEST_F(Options, NormaliseOptionLine) {
    const struct {
        const char* line;
        const char* argument;
    } cases[] = {
        {"/T 30 ; comment\n", "/T=30"},
        {"/t\t3 0\n", "/T=30"},
        {"/T=30\n", "/T==30"},
        {"T 30\n", ""},
        {"/L ON\n", "/L"},
        {"/L OFF\n", ""},
        {"/F OFF\n", "/F"},
        {"/F ON\n", ""},
        {"/K\n", ""},
        {"/X 1\n", ""},
        {"/\n", ""},
        {"/D\n", "/D="},
    };
    for (const auto& c : cases) {
        char argument[130];
        normalise_option_line(c.line, argument, sizeof argument);
        EXPECT_STREQ(argument, c.argument) << c.line;
    }
    // The line is changed in place, so it must be a writable array and not a literal. No "=" is
    // added at this step.
    char line[] = "/T 3\t0;x\n";
    compact_option_line(line);
    EXPECT_STREQ(line, "/T30");
}

TEST_F(Options, ExampleDefinitionFileAsOptionFile) {
    m.write_file("A:\\VEMRO.DAT", crlf("^DEF_START\n/T 30      ; count-down of 30 seconds\n/S 1\n^DEF_END\n"
                                       "*MS-DOS standard\n*End of File\n"));
    run_read_options({});
    EXPECT_EQ(settings.auto_run_seconds, 30);
    EXPECT_EQ(settings.free_space_mode, 1);
    EXPECT_STREQ(paths.option_path, "A:\\VEMRO.DAT");
    // Lines are counted from 0, so a marker on the first line gives 0.
    EXPECT_EQ(systems.option_block_line, 0);
}

TEST_F(Options, OptionFileIsNamedAfterTheProgram) {
    m.write_file("A:\\TOOLS.DAT", crlf("free\nlines\n^DEF_START\n/T 44\n^DEF_END\n"));
    m.write_file("A:\\VEMRO.DAT", crlf("^DEF_START\n/T 55\n^DEF_END\n"));
    // The path is cut at its first dot, even one in a directory name, so A:\TOOLS.V1\VEMRO.EXE
    // leads to A:\TOOLS.DAT. The other file, with its 55, would show up if the program's own name
    // were used.
    run_read_options({}, "A:\\TOOLS.V1\\VEMRO.EXE");
    EXPECT_STREQ(paths.option_path, "A:\\TOOLS.DAT");
    EXPECT_EQ(settings.auto_run_seconds, 44);
    EXPECT_EQ(systems.option_block_line, 2);
    // The definition file does not follow the option file.
    EXPECT_STREQ(paths.definition_path, "VEMRO.DAT");

    m.write_file("A:\\PROG.DAT", crlf("^DEF_START\n/T 66\n^DEF_END\n"));
    // Without a dot in the path, .DAT is put behind the whole of it.
    run_read_options({}, "A:\\PROG");
    EXPECT_STREQ(paths.option_path, "A:\\PROG.DAT");
    EXPECT_EQ(settings.auto_run_seconds, 66);
}

TEST_F(Options, BlockRulesAndMissingFiles) {
    // No option file at all: the command line still applies.
    run_read_options({"/T=9"});
    EXPECT_EQ(settings.auto_run_seconds, 9);

    // A blank behind "^DEF_START" makes it an ordinary line: no block.
    m.write_file("A:\\VEMRO.DAT", crlf("^DEF_START \n/T 30\n^DEF_END\n"));
    run_read_options({});
    EXPECT_EQ(settings.auto_run_seconds, 15);
    // With no marker found, the number is that of the lines read, here 3, so by itself it does not
    // tell that a block exists.
    EXPECT_EQ(systems.option_block_line, 3);

    // A block without its end applies to the end of the file; "^DEF_END "
    // is no end.
    m.write_file("A:\\VEMRO.DAT", crlf("^DEF_START\n/T 30\n^DEF_END \n/S 2\n"));
    run_read_options({});
    EXPECT_EQ(settings.auto_run_seconds, 30);
    EXPECT_EQ(settings.free_space_mode, 2);
}

TEST_F(Options, RedirectionsAreFollowedAndLoopsEnd) {
    m.write_file("A:\\VEMRO.DAT", crlf("^DEF_FILE = B:\\OPT.DAT ; elsewhere\n^DEF_START\n/T 11\n^DEF_END\n"));
    m.write_file("B:\\OPT.DAT", crlf("one\n^DEF_START\n/T 22\n^DEF_END\n"));
    run_read_options({});
    EXPECT_EQ(settings.auto_run_seconds, 11) << "\"^DEF_FILE =\" is no redirection";

    m.write_file("A:\\VEMRO.DAT", crlf("x\n^DEF_FILE=B:\\OPT.DAT ; elsewhere\n^DEF_START\n/T 11\n^DEF_END\n"));
    run_read_options({});
    // The target's name is taken without the comment, and the block left in A:\VEMRO.DAT is not
    // used. The line number now counts in the target file, where one line precedes the marker.
    EXPECT_EQ(settings.auto_run_seconds, 22);
    EXPECT_STREQ(paths.option_path, "B:\\OPT.DAT");
    EXPECT_EQ(systems.option_block_line, 1);

    // A to B to C and back to A: the search ends without options.
    m.write_file("B:\\OPT.DAT", crlf("^DEF_FILE=C.DAT\n^DEF_START\n/T 22\n^DEF_END\n"));
    // The circle is closed with a lower-case spelling of the first file's name and must end all
    // the same. The files hold 11, 22 and 33, so a result of 15 shows that none of their blocks
    // was used.
    m.write_file("A:\\C.DAT", crlf("^DEF_FILE=a:\\vemro.dat\n^DEF_START\n/T 33\n^DEF_END\n"));
    // Giving up on the files does not stop the command line, so /S=2 still counts.
    run_read_options({"/S=2"});
    EXPECT_EQ(settings.auto_run_seconds, 15);
    EXPECT_EQ(settings.free_space_mode, 2);
    EXPECT_EQ(systems.option_block_line, 0);

    // A file that names itself.
    m.write_file("A:\\VEMRO.DAT", crlf("^DEF_FILE=VEMRO.DAT\n"));
    run_read_options({});
    EXPECT_EQ(settings.auto_run_seconds, 15);

    // A target that cannot be opened gives no options.
    m.write_file("A:\\VEMRO.DAT", crlf("^DEF_FILE=A:\\NONE.DAT\n^DEF_START\n/T 11\n^DEF_END\n"));
    // The block behind the redirection is no fallback when the target is missing, and option_path
    // keeps the name that failed.
    run_read_options({});
    EXPECT_EQ(settings.auto_run_seconds, 15);
    EXPECT_STREQ(paths.option_path, "A:\\NONE.DAT");
}

// switch_data_mode returns 0 when it accepts a mode and 1 when the file for it is missing. It
// records the mode paths, and the next pass makes them the paths in use. With an empty data
// directory the names carry no drive, so VEMRO_3.DAT is found through the current directory.
TEST_F(Options, DataModeSwitch) {
    settings.data_dir[0] = '\0';
    m.write_file("A:\\VEMRO.DAT", crlf("^DEF_START\n/T 10\n^DEF_END\n"));
    run_read_options({});
    EXPECT_EQ(switch_data_mode(3), 1);
    EXPECT_STREQ(paths.definition_path, "VEMRO.DAT");
    EXPECT_STREQ(paths.mode_definition_path, "");

    m.write_file("A:\\VEMRO_3.DAT", crlf("^DEF_START\n/T 33\n^DEF_END\n"));
    EXPECT_EQ(switch_data_mode(3), 0);
    EXPECT_STREQ(paths.mode_definition_path, "VEMRO_3.DAT");
    EXPECT_STREQ(paths.mode_fast_start_path, "VEMRO_3.FST");

    // From the next pass on both options and configurations come from it.
    run_read_options({});
    EXPECT_EQ(settings.auto_run_seconds, 33);
    // The recorded mode path also takes the place of the option file named after the program.
    EXPECT_STREQ(paths.option_path, "VEMRO_3.DAT");
    EXPECT_STREQ(paths.definition_path, "VEMRO_3.DAT");
    EXPECT_STREQ(paths.fast_start_path, "VEMRO_3.FST");

    // A missing mode keeps the one in force.
    EXPECT_EQ(switch_data_mode(4), 1);
    run_read_options({});
    EXPECT_STREQ(paths.definition_path, "VEMRO_3.DAT");

    // Mode 0 is VEMRO.DAT of the data directory.
    EXPECT_EQ(switch_data_mode(0), 0);
    EXPECT_STREQ(paths.mode_definition_path, "VEMRO.DAT");
    EXPECT_STREQ(paths.mode_fast_start_path, "VEMRO.FST");
    run_read_options({});
    EXPECT_EQ(settings.auto_run_seconds, 10);
}

// The tests compare the whole output with this text, bell character included, so a change to the
// program's usage text needs the same change here.
const char usage_text[] =
    "\aVEMRO.EXE v1.90  (09.01)"
    "\nUsage: VEMRO { /option... }\n"
    " option:\n"
    "    D=[dirname(ｶﾚﾝﾄ)]   #データファイルパス名\n"
    "    R=[filename(内蔵)]  #リブータプログラム名\n"
    "    T=[0,1~1000(15)]    #自動実行時間(0=OFF)\n"
    "    L                   #ログセーブする\n"
    "    P=[0|(1)|2]         #パスワードモード\n"
    "    M=[1~7(3)]          #マークカラー\n"
    "    C=[1~7(7)]          #カーソルカラー\n"
    "    W=[filename(内蔵)]  #警報プログラム名\n"
    "    E=[filename]        #終了時実行付加プログラム名\n"
    "    K                   #リターンキーのみを許可する\n"
    "    S=[(0)|1|2]         #フリースペースモード\n"
    "    A=[1~7(7)]          #スケジューラカラー\n"
    "    F                   #高速起動ファイルを作成しない\n"
    "    O                   #CONFIG.SYSをAUTO_RUN.BATに出力する\n";

TEST(Usage, WrittenToStandardErrorThenAKeyThenStatusOne) {
    // The script holds no key, so a stalled run with the full text shows that the text is written
    // before the wait.
    Scenario waiting;
    waiting.args = {"/?"};
    const RunResult stalled = run_scenario(waiting);
    EXPECT_EQ(stalled.end.how, EndKind::stalled) << "a key is awaited";
    EXPECT_EQ(stalled.standard_error, usage_text);

    // Only the key press is added to the copy; the equal output shows that the key writes nothing
    // more to standard error.
    Scenario keyed = waiting;
    keyed.script = {press('x')};
    const RunResult ended = run_scenario(keyed);
    EXPECT_EQ(ended.end.how, EndKind::exit);
    EXPECT_EQ(ended.end.status, 1);
    EXPECT_EQ(ended.standard_error, usage_text);
}

}  // namespace
