// Commands of the definition file and the rebooter of the command line in a
// whole run, through the host's command interpreter: "@RUN=" and "^RB=" keep
// their line end in the program, and the host gets words without it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_machine.h"

namespace fs = std::filesystem;

namespace {

// A rebooter on the host, outside the drives, in a directory of its own.
struct HostRebooter {
    fs::path dir, program;
    HostRebooter() {
        char pattern[] = "/tmp/vemro-rebooter.XXXXXX";
        if (mkdtemp(pattern)) dir = pattern;
        program = dir / "Boot.sh";
        std::ofstream(program) << "#!/bin/sh\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    ~HostRebooter() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

bool any_name_holds_a_line_end(const std::string& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().find_first_of("\r\n") != std::string::npos) return true;
    return false;
}

TEST(CommandsScenario, EntryAndPreRestartCommandsThenAHostRebooterGivenInAnyCase) {
    HostRebooter rebooter;
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf(
        "^DEF_START\n/T 0\n^DEF_END\n"
        "^RB=cp A:\\X.TXT A:\\Y.TXT\n"
        "*Make the tool runnable\n@RUN=chmod +x A:\\TOOL.SH\n"
        "*Run the tool\n@RUN=A:\\TOOL.SH\n"
        "*Switch\nFILES=30\n#\n&A\n"
        "*End of File\n");
    s.files["A:\\tool.sh"] = "#!/bin/sh\necho ran > RAN.TXT\n";
    s.files["A:\\x.txt"] = "x";
    s.files["A:\\IO.SYS"] = "";
    // The option reader upper-cases the value; the host's name is "Boot.sh".
    s.args = {"/R=" + rebooter.program.string()};
    s.script = {press('A'), wait_ms(1000), press('B'), wait_ms(1000), press('C')};
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.ran, (std::vector<std::string>{"chmod +x A:\\TOOL.SH\n", "A:\\TOOL.SH\n", "cp A:\\X.TXT A:\\Y.TXT\n"}));
    EXPECT_EQ(r.file("A:\\RAN.TXT"), "ran\n");
    EXPECT_EQ(r.file("A:\\Y.TXT"), "x");
    EXPECT_FALSE(any_name_holds_a_line_end(r.root));
    EXPECT_EQ(r.end.how, EndKind::exec) << r.standard_error;
    std::string upper = rebooter.program.string();
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(r.end.program, upper + " ");
    EXPECT_EQ(r.end.args, (std::vector<std::string>{upper + " ", "A:"}));
}

}  // namespace
