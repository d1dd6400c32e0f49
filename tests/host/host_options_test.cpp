// The host command line read as a whole: the options that need no drive,
// usage errors (status 2, never the menu), and --help agreeing with README.md.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "host/host_run.h"
#include "support/example_files.h"

namespace {

// An empty list means that nothing is demanded of that stream, except that status 2 also requires
// standard output to be empty.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    // In the table, 0 is a run that did its work, 1 an action that was understood but could not be
    // carried out, and 2 a command line that was refused.
    int status;
    std::vector<std::string> out_lines;  // each must be a whole line of standard output
    std::vector<std::string> err_lines;  // each must be a whole line of standard error
};

TEST(HostOptions, EachRunAsAProcessWithoutATerminal) {
    // After "--" a word is no longer read as a long option, so --T=5 is refused as an MS-DOS
    // option while /T=7 takes effect and is listed with the command line as its source. In
    // "--switch /T=5" the option is not mistaken for the missing letter.
    const std::vector<OptionCase> cases = {
        {"version", {"--version"}, 0, {"vemro 1.90", "Copyright (C) 2026 the VEMRO developers"}, {}},
        {"help",
         {"--help"},
         0,
         {"  --check [FILE]     report what in the definition file (or FILE) means",
          "Manual: " VEMRO_MANUAL "; man pages vemro(1) and vemro.dat(5)."},
         {}},
        {"-h alone is --help", {"-h"}, 0, {"  --help, -h         this text"}, {}},
        {"unknown long option", {"--frobnicate"}, 2, {}, {"vemro: unknown option --frobnicate"}},
        {"unknown after MS-DOS options",
         {"/T=5", "--list"},
         2,
         {},
         {"vemro: long options come before the MS-DOS options: --list"}},
        {"a stray word after an action",
         {"--list", "VEMRO.DAT"},
         2,
         {},
         {"vemro: not an MS-DOS option (/X or -X): 'VEMRO.DAT'"}},
        {"a stray word after --",
         {"--list", "--", "--T=5"},
         2,
         {},
         {"vemro: not an MS-DOS option (/X or -X): '--T=5'"}},
        {"-- ends the long options",
         {"--list", "--", "/T=7"},
         0,
         {"  T  count-down seconds   7                        command line"},
         {}},
        {"two actions", {"--list", "--restore"}, 2, {}, {"vemro: only one action at a time: --restore"}},
        {"--dry-run without a letter", {"--dry-run"}, 2, {}, {"vemro: --dry-run needs a configuration letter A to Z"}},
        {"--dry-run with a word", {"--dry-run", "AB"}, 2, {}, {"vemro: --dry-run needs a configuration letter A to Z"}},
        {"--switch without a letter",
         {"--switch", "/T=5"},
         2,
         {},
         {"vemro: --switch needs a configuration letter A to Z"}},
        {"--out without --dry-run", {"--list", "--out", "x"}, 2, {}, {"vemro: --out goes with --dry-run"}},
        {"--reboot without --switch", {"--dry-run", "A", "--reboot"}, 2, {}, {"vemro: --reboot goes with --switch"}},
        {"--help=x", {"--help=x"}, 2, {}, {"vemro: unknown option --help=x"}},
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
        // A new tree for each row keeps one action's changes from reaching the next. The
        // definition file is present in all rows, so a failure comes from the arguments and not
        // from a missing file.
        DriveTree tree;
        tree.write("A:\\VEMRO.DAT", crlf(example_definition_file));
        const HostRun run = run_vemro(tree, c.args);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        for (const std::string& line : c.out_lines) EXPECT_TRUE(has_line(run.out, line)) << line << "\n" << run.out;
        for (const std::string& line : c.err_lines) EXPECT_TRUE(has_line(run.err, line)) << line << "\n" << run.err;
        // No terminal was asked for and no screen was drawn.
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(run.err.find("terminal"), std::string::npos) << run.err;
        // Usage errors must end with the hint and leave standard output empty, so a caller that
        // reads the output through a pipe gets no partial text.
        if (c.status == 2) {
            EXPECT_TRUE(has_line(run.err, "Try 'vemro --help' for more information.")) << run.err;
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
    }
}

// The GNU forms: --version's three lines, -h as --help, a FILE that cannot
// be read in one line on standard error (not the usage), FILE named as given.
TEST(HostOptions, GnuConventions) {
    DriveTree tree;
    tree.write("A:\\VEMRO.DAT", crlf(example_definition_file));
    tree.write("A:\\MINE.DAT", crlf("*A\n#\n$ab:cd:ef\n*End of File\n"));

    const HostRun version = run_vemro(tree, {"--version"});
    const std::vector<std::string> lines = lines_of(version.out);
    ASSERT_GE(lines.size(), 3u) << version.out;
    EXPECT_EQ(lines[0], "vemro 1.90");
    // rfind with position 0 can match only at the start, so this is a prefix test; the year and
    // the holder stay open here.
    EXPECT_EQ(lines[1].rfind("Copyright (C) ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("License: MIT", 0), 0u) << lines[2];

    EXPECT_EQ(run_vemro(tree, {"-h"}).out, run_vemro(tree, {"--help"}).out);

    struct FileCase {
        const char* file;
        std::string error;
    };
    // "a" is the host directory of drive A, given relative to where the program runs. The cases
    // cover a missing directory, a directory in place of a file, and a missing file by host path
    // and by MS-DOS path.
    const FileCase file_cases[] = {
        {"/nonexistent/NOPE.DAT", "vemro: /nonexistent/NOPE.DAT: No such file or directory\n"},
        {"a", "vemro: a: is a directory\n"},
        {"a/NOPE.DAT", "vemro: a/NOPE.DAT: No such file or directory\n"},
        {"A:\\NOPE.DAT", "vemro: A:\\NOPE.DAT: No such file or directory\n"},
    };
    for (const FileCase& c : file_cases) {
        SCOPED_TRACE(c.file);
        const HostRun run = run_vemro(tree, {"--check", c.file});
        EXPECT_EQ(run.status, 2);
        // The whole of standard error is compared, so the "Try 'vemro --help'" hint must not
        // follow, although the status is 2 as for a usage error.
        EXPECT_EQ(run.err, c.error);
        EXPECT_TRUE(run.out.empty()) << run.out;
    }

    // One file under three names: relative host path, absolute host path and MS-DOS path. Each
    // message must begin with the name as it was typed.
    for (const std::string& file :
         {std::string("a/MINE.DAT"), tree.dir('A') + "/MINE.DAT", std::string("A:\\MINE.DAT")}) {
        SCOPED_TRACE(file);
        const HostRun run = run_vemro(tree, {"--check", file});
        // The file can be read, but the warning alone makes --check end with 1.
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(has_line(run.out, file + ":3: warning: a \":\" ends the password: the password is \"ab\" and the "
                                             "user name \"cd:ef\""))
            << run.out;
        const std::string summary = lines_of(run.out).back();  // "FILE: 1 warning", an MS-DOS path with its host path
        EXPECT_EQ(summary.rfind(file, 0), 0u) << summary;
        // ": 1 warning" is 11 characters long. Only the start and the end of the summary are
        // compared because an MS-DOS path has its host path in between.
        EXPECT_EQ(summary.substr(summary.size() - 11), ": 1 warning") << summary;
    }
}

// Every action's output to a full device: one English line on standard
// error and status 1, whatever the action would have ended with.
TEST(HostOptions, EveryActionTellsAFailedStandardOutput) {
    const std::vector<std::vector<std::string>> actions = {
        {"--help"},        {"-h"},        {"--version"}, {"--list"}, {"--check"}, {"--dry-run", "A"},
        {"--switch", "A"}, {"--restore"},
    };
    for (const std::vector<std::string>& args : actions) {
        SCOPED_TRACE(args[0]);
        // Built anew for each action, since --switch changes the drive. IO.SYS lets that switch
        // get past the boot-drive check.
        DriveTree tree({'A', 'B'});
        tree.write("A:\\IO.SYS", "");
        tree.write("A:\\VEMRO.DAT", crlf(example_definition_file));
        // On Linux /dev/full opens normally and fails each write with ENOSPC. Buffered output may
        // meet the error only at the final flush, so the exit status has to be settled after that
        // flush.
        const HostRun run = run_vemro(tree, args, {}, "/dev/full");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(has_line(run.err, "vemro: write error on standard output: No space left on device")) << run.err;
    }
}

// Returns the names with their hyphens. As a set it drops repeats and order, so the README table
// and the help text can be compared although they are laid out differently.
std::set<std::string> long_options_in(const std::string& text) {
    std::set<std::string> names;
    // Words of the form --name (lower-case letters and hyphens).
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-')) ++end;
        // A bare "--" has nothing after it and is skipped. A run of hyphens such as a table's
        // "------" is consumed whole by the loop above and then refused for its third hyphen.
        if (end > at + 2 && text[at + 2] != '-') names.insert(text.substr(at, end - at));
        // The loop's step adds 2 again, so the search resumes exactly at end. For "--out x" at 0,
        // end is 5, at becomes 3 and the next find starts at 5.
        at = end - 2;
    }
    return names;
}

TEST(HostOptions, ReadmeAndHelpNameTheSameOptions) {
    std::ifstream in(std::string(VEMRO_SOURCE_DIR) + "/README.md");
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The table of long options in "Running on the host".
    const std::size_t start = readme.find("### Long options", readme.find("## Running on the host"));
    // Covers both headings and an unreadable file: if the outer heading is not found, the inner
    // find returns npos, and a search from npos finds nothing either.
    ASSERT_NE(start, std::string::npos);
    // The section ends at the next line that begins with "#". If there is none, end is npos and
    // substr takes the rest of the text.
    const std::size_t end = readme.find("\n#", start + 1);
    const std::set<std::string> in_readme = long_options_in(readme.substr(start, end - start));

    DriveTree tree;
    const HostRun help = run_vemro(tree, {"--help"});
    ASSERT_EQ(help.status, 0);
    // Equality works both ways: an option added to the help but not to the README fails, and so
    // does the reverse.
    EXPECT_EQ(in_readme, long_options_in(help.out));
    // Two empty sets would be equal, so this makes sure that the search found names at all.
    EXPECT_FALSE(in_readme.empty());
}

}  // namespace
