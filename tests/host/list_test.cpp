// --list: the configurations with the names their headers hold and the
// options in force with their sources, read by the program's own readers
// without writing.
#include <gtest/gtest.h>

#include "host/host_run.h"
#include "support/example_files.h"

namespace {

// Checks what --list prints for a table of definition files and command lines. Each case gets a
// new drive tree, its definitions written as A:\VEMRO.DAT, and one run whose output is searched
// for whole lines that must or must not appear. A snapshot taken around the run shows that nothing
// on the drive changed. A separate test covers a drive with no definition file.
struct ListCase {
    const char* name;
    std::string definitions;
    std::vector<std::string> args;
    std::vector<std::string> lines;        // whole lines of standard output
    // The default lets a case end after its expected lines.
    std::vector<std::string> absent = {};  // lines it must not have
};

std::string repeat(const std::string& piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
}

// A u8 literal has its own character type in C++20. The cast keeps its bytes, so expected lines
// are UTF-8 whatever encoding plain literals are compiled to.
std::string u8_text(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// count configurations of two lines each, then "*End of File".
std::string configurations(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "*C" + std::to_string(i) + "\n#\n";
    return text + "*End of File\n";
}

TEST(HostList, ConfigurationsAndOptionsWithTheirSources) {
    const std::vector<ListCase> cases = {
        {"the example, options from the block and the command line",
         example_definition_file,
         {"/T=5", "/l"},
         {"Configurations (A:\\VEMRO.DAT):", "  A:MS-DOS standard", "      drive A:, protection none, line 5",
          "  B:Utilities from floppy", "      drive B:, protection none, line 14", "  C:", "  Z:",
          "Option file: A:\\VEMRO.DAT", "  T  count-down seconds   5                        command line",
          "  S  free-space mode      1                        option block line 3",
          "  L  log                  on                       command line",
          "  P  password mode        1                        default"}},
        {"protections, an entry command, a nameless slot and /N",
         "*Named\n#\n$\n*Secret\n#\n$pw\n*Both\n#\n$$pw:USER\n*Game\n@RUN=GAME.BAT\n#\n*\n#\n*End of File\n",
         {"/N"},
         {"  A:Named", "      drive A:, protection name, line 1", "      drive A:, protection password, line 4",
          "      drive A:, protection name and password, line 7",
          "      drive A:, protection none, line 10, runs \"GAME.BAT\"",
          "  E:", "      drive A:, protection none, line 13, cannot be chosen",
          "  N  free slots listed    off                      command line"}},
        {"the block's /T=30 reads as 0",
         "^DEF_START\n/T=30\n^DEF_END\n*A\n#\n*End of File\n",
         {},
         {"  T  count-down seconds   0 (off)                  option block line 2", "  A:A"}},
        {"a value equal to its default still comes from the block",
         "^DEF_START\n; colours\n/M 3\n/C 3\n^DEF_END\n*A\n#\n*End of File\n",
         {"/C=3"},
         {"  M  mark colour          3                        option block line 3",
          "  C  cursor colour        3                        command line",
          "  P  password mode        1                        default"}},
        {"/K: the name is asked, Return alone taken",
         "^DEF_START\n/K ON\n^DEF_END\n*A\n#\n*End of File\n",
         {},
         {"  K  empty name taken     on                       option block line 2"}},
        {"no configuration: no count-down, as the menu shows --",
         "*\n#\n*End of File\n",
         {"/T=30"},
         {"  T  count-down seconds   none: A not selectable   command line"}},
        {"a count-down below 0 chooses at once",
         example_definition_file,
         {"/T=-1"},
         {"  T  count-down seconds   -1: chooses A at once    command line"}},
        {"a name over its slot: cut, marked, and the next slots keep their own names",
         "*" + std::string(127, 'N') + "\n#\n*Second\n#\n*End of File\n",
         {},
         {"  A:" + std::string(33, 'N') + " [cut: the name is 126 columns; the menu shows the rest over B, C, D]",
          "  B:Second", "  C:", "  D:", "      drive A:, protection none, line 4"},
         {"  B:" + std::string(41, 'N'), "  C:N"}},
        {"Shift-JIS names fit by columns, whole characters; a 0x5C second byte is part of its character",
         "*" + repeat("表", 20) + "\n#\n*ソフト\n#\n*End of File\n",
         {},
         {u8_text(u8"  A:") + repeat(u8_text(u8"表"), 16) +
              " [cut: the name is 40 columns; the menu shows the rest over B]",
          u8_text(u8"  B:ソフト")}},
        {"25 configurations: slot Z is free",
         configurations(25),
         {},
         {"  Y:C24", "      drive A:, protection none, line 49", "  Z:"},
         {"      drive A:, protection none, line 51"}},
        {"26 configurations: slot Z is the last",
         configurations(26),
         {},
         {"  Z:C25", "      drive A:, protection none, line 51"}},
    };
    for (const ListCase& c : cases) {
        // The checks in the loop don't stop at a failure, so the case's name has to accompany each
        // message.
        SCOPED_TRACE(c.name);
        DriveTree tree;
        tree.write("A:\\VEMRO.DAT", crlf(c.definitions));
        // Taken after the definition file is written, so the only changes it can reveal are those
        // of the run.
        const auto before = tree.snapshot();
        std::vector<std::string> args = {"--list"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun run = run_vemro(tree, args);
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string& line : c.lines) EXPECT_TRUE(has_line(run.out, line)) << line << "\n" << run.out;
        for (const std::string& line : c.absent) EXPECT_FALSE(has_line(run.out, line)) << line << "\n" << run.out;
        // Times are compared as well as bytes, so rewriting a file with identical content would
        // fail here too.
        EXPECT_EQ(tree.snapshot(), before) << "--list wrote to the drive (VEMRO.FST?)";
    }
}

TEST(HostList, AMissingDefinitionFileIsSaid) {
    // The new tree holds just the empty directory of drive A.
    DriveTree tree;
    const HostRun run = run_vemro(tree, {"--list"});
    // Exactly 1 means the program itself reported the failure: a crash would give 128 or more, and
    // a binary that could not be started 127.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("vemro: "), std::string::npos) << run.err;
    // The message belongs on standard error alone, so a script reading standard output gets no
    // partial list.
    EXPECT_TRUE(run.out.empty()) << run.out;
}

}  // namespace
