// --dry-run X: the files of --out equal byte for byte those of a real switch
// of X (the whole program, run by the test machine, choosing X) on a copy of
// the same tree, and the tree is unchanged afterwards, stamps included.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "host/host_run.h"

namespace {

// The tests place these two texts as the startup files that are there before the switch. The rows
// of the table and the generated files leave one or both out to cover a drive that lacks them.
const std::string old_autoexec = "VEMRO\nDIR\n";
const std::string old_config = "FILES=20\nDEVICE=A:\\OLD.SYS\n";
// The first entry ends with &A and the second with $PASS, so choosing B takes the protected one.
// Their FILES and ECHO lines differ, which lets a test tell from the output which entry was taken.
const std::string two_entries =
    "*First\nFILES=10\n#\nECHO FIRST\n&A\n"
    "*Second\nFILES=40\n#\nECHO SECOND\n$PASS\n"
    "*End of File\n";

// Rows fill this by position, so a new field belongs at the end with a default. A row that sets
// out_batch must also spell out batch and boot_drive, even where they equal the defaults.
struct DryRunCase {
    std::string name;
    std::map<std::string, std::string> files;  // "\n" line ends; written with CR LF
    std::vector<std::string> args;             // MS-DOS options
    char letter;
    std::string batch = "A:\\AUTO_RUN.BAT";  // where the real switch puts the restart batch
    // Root in which the real run's CONFIG.SYS and AUTOEXEC.BAT are read back. The files of --out
    // lie in one directory whatever this drive is.
    char boot_drive = 'A';
    std::string out_batch = "AUTO_RUN.BAT";  // the batch's name in --out's directory
};

std::map<std::string, std::string> with(std::map<std::string, std::string> files,
                                        const std::map<std::string, std::string>& more) {
    // insert keeps an existing key: if both maps name the same path, the content in the first one
    // stays. The first map is a copy, so the caller's base map can serve many rows.
    files.insert(more.begin(), more.end());
    return files;
}

std::vector<DryRunCase> switch_table() {
    const std::map<std::string, std::string> both = {{"A:\\AUTOEXEC.BAT", old_autoexec},
                                                     {"A:\\CONFIG.SYS", old_config}};
    // The letter picks an entry by its position, A being the first. The scripted run presses only
    // that letter and types no password, so the row that chooses a $ entry passes /P=0. In the row
    // on long lines, 127 filler characters push the # and the &A to column 128.
    return {
        {"the example, both files present",
         with(both, {{"A:\\VEMRO.DAT",
                      "*MS-DOS standard\nFILES=30\n; a comment\nBUFFERS=20\n#\nPROMPT $P$G\n"
                      "@echo off\n&A\n*Utilities from floppy\n*End of File\n"}}),
         {},
         'A'},
        {"AUTOEXEC.BAT missing, protected entry",
         {{"A:\\VEMRO.DAT", two_entries}, {"A:\\CONFIG.SYS", old_config}},
         {"/P=0"},
         'B'},
        {"both missing", {{"A:\\VEMRO.DAT", two_entries}}, {}, 'A'},
        {"@LOAD in both parts, listed as labels",
         with(both, {{"A:\\VEMRO.DAT",
                      "*A\nFILES=30\n@load= \\dev\\drv.sys\n#@load=sep.bat\nECHO 1\n"
                      "@load=sub\\run.bat\n@set x=y\n>>>\nabout\n<<<\n*End of File\n"},
                     {"A:\\DEV\\DRV.SYS", "; kept\nDEVICE=X.SYS"},
                     {"A:\\SEP.BAT", "ECHO S\n"},
                     {"A:\\SUB\\RUN.BAT", "ECHO R\n"}}),
         {"/O"},
         'A'},
        {"another boot drive",
         {{"A:\\VEMRO.DAT", "*A\n#\n&A\n*On B\nFILES=40\n#\nECHO SECOND\n&B\n*End of File\n"},
          {"B:\\AUTOEXEC.BAT", old_autoexec},
          {"B:\\CONFIG.SYS", old_config},
          {"B:\\IO.SYS", ""}},
         {},
         'B',
         "B:\\AUTO_RUN.BAT",
         'B'},
        {"data directory",
         with(both, {{"A:\\VEMRO\\VEMRO.DAT", two_entries}}),
         {"/D=A:\\VEMRO\\"},
         'A',
         "A:\\VEMRO\\AUTO_RUN.BAT"},
        {"data directory ending in a character whose second byte is 0x5C",
         with(both, {{"A:\\表VEMRO.DAT", two_entries}}),
         {"/D=A:\\表"},
         'A',
         "A:\\表AUTO_RUN.BAT",
         'A',
         "表AUTO_RUN.BAT"},
        {"end command and log", with(both, {{"A:\\VEMRO.DAT", two_entries}}), {"/E=MENU.BAT /Q", "/L"}, 'A'},
        {"# and & inside a >>> block of the CONFIG part",
         with(both, {{"A:\\VEMRO.DAT", "*A\n>>>\n#\n&B\n<<<\nECHO X\n&A\n*End of File\n"}}),
         {},
         'A'},
        {">>> without <<< in the CONFIG part",
         with(both, {{"A:\\VEMRO.DAT", "*A\nFILES=1\n>>>\nabout\n#\nECHO X\n*B\n#\nECHO B\n*End of File\n"}}),
         {},
         'A'},
        {"a line beyond 127 characters",
         {{"A:\\VEMRO.DAT", "*A\n" + std::string(127, 'C') + "#\n" + std::string(127, 'E') +
                                "&A\nECHO NOT\n"
                                "*End of File\n"}},
         {},
         'A'},
    };
}

// Definition files made of the kinds of lines the writer tells apart.
DryRunCase generated_case(unsigned seed) {
    // The standard fixes the numbers mt19937 yields for a seed, so a case that fails on one
    // machine can be built again on another from its seed alone.
    std::mt19937 random(seed);
    // Yields 0 to n - 1; n must not be 0. The calls below pass the array lengths as plain numbers,
    // so a line added to an array is not drawn until its 7 or 4 is raised too.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* config_lines[] = {"FILES=30\n",         "; note\n",      "@LOAD=DRV.SYS\n", "@echo off\n",
                                  "DEVICE=A:\\X.SYS\n", "^EDIT=VI $D\n", "BUFFERS=20\n"};
    const char* autoexec_lines[] = {"ECHO 1\n",       "; gone\n",        "@load=run.bat\n", "@set a=b\n",
                                    "PATH A:\\DOS\n", "^FUNC=\"X\" x\n", "PROMPT $P$G\n"};
    const char* separators[] = {"#\n", "#@echo off\n", "#@load=run.bat\n", "# AUTOEXEC\n"};
    // The third ender hides a &B inside a >>> block and puts a command after it; the empty one
    // lets the entry run on to the next "*" line.
    const char* enders[] = {"&A\n", "$PW\n", ">>>\nabout\n&B\n<<<\nECHO LATE\n", ""};
    std::string text;
    const int entries = 1 + pick(4);
    for (int e = 0; e < entries; ++e) {
        text += "*Entry " + std::to_string(e) + "\n";
        // pick(5) is drawn once, when the loop starts, so a part gets 0 to 4 lines, repeats
        // allowed.
        for (int i = pick(5); i > 0; --i) text += config_lines[pick(7)];
        text += separators[pick(4)];
        for (int i = pick(5); i > 0; --i) text += autoexec_lines[pick(7)];
        text += enders[pick(4)];
    }
    text += "*End of File\n";
    // DRV.SYS and RUN.BAT are there for the @LOAD lines to find. The letter stays within the
    // entries made: with 3 entries it is A, B or C.
    DryRunCase c{"generated " + std::to_string(seed),
                 {{"A:\\VEMRO.DAT", text}, {"A:\\DRV.SYS", "DEVICE=D.SYS\n"}, {"A:\\RUN.BAT", "ECHO RUN\n"}},
                 {"/P=0"},
                 static_cast<char>('A' + pick(entries))};
    // Each draw advances the generator, so adding or moving a pick changes the content behind the
    // existing seeds.
    if (pick(2)) c.files["A:\\AUTOEXEC.BAT"] = old_autoexec;
    if (pick(2)) c.files["A:\\CONFIG.SYS"] = old_config;
    if (pick(2)) c.args.push_back("/O");
    return c;
}

// A is listed even if no file names it; other letters are added once each. Files on A: and B: give
// {'A', 'B'}.
std::vector<char> drives_of(const DryRunCase& c) {
    std::vector<char> drives = {'A'};
    for (const auto& [path, bytes] : c.files)
        if (path[0] != 'A' && std::find(drives.begin(), drives.end(), path[0]) == drives.end())
            drives.push_back(path[0]);
    return drives;
}

// Runs the scripted switch first, then gives the same file map to a DriveTree for the dry run, so
// both start from equal bytes. A failed ASSERT leaves only this function, and the caller's loop
// goes on to the next case.
void expect_dry_run_equals_real_switch(const DryRunCase& c) {
    SCOPED_TRACE(c.name);
    Scenario s;
    for (const auto& [path, bytes] : c.files) s.files[path] = crlf(bytes);
    // A real choice stops at the boot-drive check if IO.SYS is missing; an empty file is enough.
    // It is put into s.files so that the tree below gets it too.
    s.files["A:\\IO.SYS"] = "";
    s.drives = drives_of(c);
    s.args = c.args;
    s.script = {press(c.letter)};
    s.run_commands = false;
    const RunResult real = run_scenario(s);
    ASSERT_EQ(real.end.how, EndKind::reset) << real.screen.dump();

    DriveTree tree(drives_of(c));
    for (const auto& [path, bytes] : s.files) tree.write(path, bytes);
    // A second tree receives the --out files. Writing them into the first one would make the
    // snapshots differ.
    DriveTree out;
    const auto before = tree.snapshot();
    // The case's own options go last because long options must come before the MS-DOS options.
    std::vector<std::string> args = {"--dry-run", std::string(1, c.letter), "--out", out.dir('A')};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const HostRun run = run_vemro(tree, args);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(tree.snapshot(), before) << "--dry-run changed the drives";

    // For boot drive B the real files are read from B:\, while the dry run's copies are still at
    // the top of the --out directory.
    const std::string root = std::string(1, c.boot_drive) + ":\\";
    EXPECT_EQ(out.read("A:\\CONFIG.SYS"), real.file(root + "CONFIG.SYS"));
    EXPECT_EQ(out.read("A:\\AUTOEXEC.BAT"), real.file(root + "AUTOEXEC.BAT"));
    EXPECT_EQ(out.read("A:\\" + c.out_batch), real.file(c.batch));
    // Demands that the real run did write a batch, which comparing the two contents does not say
    // outright.
    EXPECT_TRUE(real.exists(c.batch));
}

TEST(HostDryRun, OutFilesEqualARealSwitchForTheSwitchTable) {
    for (const DryRunCase& c : switch_table()) expect_dry_run_equals_real_switch(c);
}

TEST(HostDryRun, OutFilesEqualARealSwitchForGeneratedFiles) {
    // A failure is traced as "generated N"; generated_case(N) builds the same case again.
    for (unsigned seed = 1; seed <= 25; ++seed) expect_dry_run_equals_real_switch(generated_case(seed));
}

// Without --out the files go to standard output. The lower-case b must be taken as B, and the
// password entry is shown with status 0, with only a note about the password.
TEST(HostDryRun, ShowsEachFileUnderAHeadingWithItsLineEndsAndTheLogLine) {
    DriveTree tree;
    tree.write("A:\\VEMRO.DAT", crlf(two_entries));
    tree.write("A:\\IO.SYS", "");
    tree.write("A:\\AUTOEXEC.BAT", crlf(old_autoexec));
    const auto before = tree.snapshot();
    const HostRun run = run_vemro(tree, {"--dry-run", "b", "/L"});
    ASSERT_EQ(run.status, 0) << run.err;
    // UTF-8 for the visible symbols U+240D and U+240A, which stand for CR and LF. The ESC bytes in
    // the expected lines appear as U+241B in the same way.
    const std::string crlf_shown = "\xE2\x90\x8D\xE2\x90\x8A";
    // The order of the lines is not checked. FILES=40 and ECHO SECOND prove that the second entry
    // was used, and the REN line is the one that gives AUTOEXEC.BAT its name back.
    for (const std::string& line : std::vector<std::string>{
             "Configuration B is protected: a real choice asks for the password first.",
             "=== CONFIG.SYS: A:\\CONFIG.SYS (" + tree.dir('A') + "/CONFIG.SYS) ===",
             "FILES=40" + crlf_shown,
             "=== AUTOEXEC.BAT: A:\\AUTOEXEC.BAT (" + tree.dir('A') + "/AUTOEXEC.BAT) ===",
             "ECHO \xE2\x90\x9BM\xE2\x90\x9B[2K" + crlf_shown,
             "=== restart batch: AUTO_RUN.BAT (" + tree.dir('A') + "/AUTO_RUN.BAT) ===",
             "REN VEMRO_A.TMP AUTOEXEC.BAT" + crlf_shown,
             "ECHO SECOND" + crlf_shown,
             "Moved aside: A: AUTOEXEC.BAT -> VEMRO_A.TMP",
         })
        EXPECT_TRUE(has_line(run.out, line)) << line << "\n" << run.out;
    // Searched from the bracket to the line end, so whatever stands before it is left open, but
    // the two trailing spaces count.
    EXPECT_NE(run.out.find("] VEMRO.DAT    Regular.  \n"), std::string::npos) << run.out;
    EXPECT_EQ(tree.snapshot(), before);
}

// Two obstacles are set up at once: no IO.SYS, which is told on standard output, and an @LOAD file
// that does not exist, which gives the error and status 1.
TEST(HostDryRun, AFailingSwitchIsReportedAndChangesNothing) {
    DriveTree tree;
    tree.write("A:\\VEMRO.DAT", crlf("*A\n@LOAD=NONE.SYS\n#\n*End of File\n"));
    tree.write("A:\\AUTOEXEC.BAT", crlf(old_autoexec));
    const auto before = tree.snapshot();
    const HostRun run = run_vemro(tree, {"--dry-run", "A"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(has_line(run.out, "Drive A: has no IO.SYS: a real choice stops at the boot-drive check.")) << run.out;
    EXPECT_NE(run.err.find("a real switch of A would end with: @LOAD="), std::string::npos) << run.err;
    EXPECT_EQ(tree.snapshot(), before);
}

}  // namespace
