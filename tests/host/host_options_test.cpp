// The host command line read as a whole: the options that need no drive,
// usage errors (status 2, never the menu), and --help agreeing with README.md.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "host/host_run.h"
#include "support/example_files.h"

namespace {

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out_lines;  // each must be a whole line of standard output
    std::vector<std::string> err_lines;  // each must be a whole line of standard error
};

TEST(HostOptions, EachRunAsAProcessWithoutATerminal) {
    const std::vector<OptionCase> cases = {
        {"version", {"--version"}, 0, {"vemro v1.90"}, {}},
        {"help",
         {"--help"},
         0,
         {"  --check [FILE]     report what in the definition file (or FILE) means",
          "Manual: " VEMRO_MANUAL "; man pages vemro(1) and vemro.dat(5)."},
         {}},
        {"unknown long option", {"--frobnicate"}, 2, {}, {"vemro: unknown option --frobnicate"}},
        {"unknown after MS-DOS options",
         {"/T=5", "--list"},
         2,
         {},
         {"vemro: long options come before the MS-DOS options: --list"}},
        {"two actions", {"--list", "--restore"}, 2, {}, {"vemro: only one action at a time: --restore"}},
        {"--dry-run without a letter", {"--dry-run"}, 2, {}, {"vemro: --dry-run needs a configuration letter A to Z"}},
        {"--dry-run with a word", {"--dry-run", "AB"}, 2, {}, {"vemro: --dry-run needs a configuration letter A to Z"}},
        {"--out without --dry-run", {"--list", "--out", "x"}, 2, {}, {"vemro: --out goes with --dry-run"}},
        {"--help=x", {"--help=x"}, 2, {}, {"vemro: unknown option --help=x"}},
        {"--check of a missing host file",
         {"--check", "/nonexistent/NOPE.DAT"},
         2,
         {},
         {"vemro: /nonexistent/NOPE.DAT: no such file"}},
        {"--restore with nothing pending",
         {"--restore"},
         1,
         {"Nothing pending: no VEMRO_A.TMP, VEMRO_C.TMP or other VEMRO_??.TMP in the root of A:."},
         {}},
        {"--dry-run of a free slot",
         {"--dry-run", "Q"},
         1,
         {},
         {"vemro: configuration Q cannot be chosen (no configuration in that slot)"}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        DriveTree tree;
        tree.write("A:\\VEMRO.DAT", crlf(example_definition_file));
        const HostRun run = run_vemro(tree, c.args);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        for (const std::string& line : c.out_lines) EXPECT_TRUE(has_line(run.out, line)) << line << "\n" << run.out;
        for (const std::string& line : c.err_lines) EXPECT_TRUE(has_line(run.err, line)) << line << "\n" << run.err;
        // No terminal was asked for and no screen was drawn.
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(run.err.find("terminal"), std::string::npos) << run.err;
        if (c.status == 2) {
            EXPECT_TRUE(has_line(run.err, "Try 'vemro --help' for more information.")) << run.err;
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
    }
}

std::set<std::string> long_options_in(const std::string& text) {
    std::set<std::string> names;
    // Words of the form --name (lower-case letters and hyphens).
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-')) ++end;
        if (end > at + 2 && text[at + 2] != '-') names.insert(text.substr(at, end - at));
        at = end - 2;
    }
    return names;
}

TEST(HostOptions, ReadmeAndHelpNameTheSameOptions) {
    std::ifstream in(std::string(VEMRO_SOURCE_DIR) + "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The table of long options in "Running on the host".
    const std::size_t start = readme.find("### Long options", readme.find("## Running on the host"));
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = readme.find("\n#", start + 1);
    const std::set<std::string> in_readme = long_options_in(readme.substr(start, end - start));

    DriveTree tree;
    const HostRun help = run_vemro(tree, {"--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_EQ(in_readme, long_options_in(help.out));
    EXPECT_FALSE(in_readme.empty());
}

}  // namespace
