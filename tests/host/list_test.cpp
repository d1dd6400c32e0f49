// --list: the configurations as the menu shows them and the options in force
// with their sources, read by the program's own readers without writing.
#include <gtest/gtest.h>

#include "host/host_run.h"
#include "support/example_files.h"

namespace {

struct ListCase {
    const char* name;
    std::string definitions;
    std::vector<std::string> args;
    std::vector<std::string> lines;        // whole lines of standard output
    std::vector<std::string> absent = {};  // lines it must not have
};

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
          "  S  free-space mode      1                        option block",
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
         {"  T  count-down seconds   0                        option block", "  A:A"}},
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
        SCOPED_TRACE(c.name);
        DriveTree tree;
        tree.write("A:\\VEMRO.DAT", crlf(c.definitions));
        const auto before = tree.snapshot();
        std::vector<std::string> args = {"--list"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun run = run_vemro(tree, args);
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string& line : c.lines) EXPECT_TRUE(has_line(run.out, line)) << line << "\n" << run.out;
        for (const std::string& line : c.absent) EXPECT_FALSE(has_line(run.out, line)) << line << "\n" << run.out;
        EXPECT_EQ(tree.snapshot(), before) << "--list wrote to the drive (VEMRO.FST?)";
    }
}

TEST(HostList, AMissingDefinitionFileIsSaid) {
    DriveTree tree;
    const HostRun run = run_vemro(tree, {"--list"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("vemro: "), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

}  // namespace
