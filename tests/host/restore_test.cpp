// --restore after a real switch gives back the previous start-up files byte
// for byte, as the next boot would (a dosbox boot of a copy of the same
// tree), without running the configuration's AUTOEXEC lines; with one .TMP
// file or none; and changes nothing when the pending switch is not VEMRO's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "host/host_run.h"
#include "reliability/binary_in_pty.h"

namespace {

const std::string old_autoexec = crlf("ECHO BOOT\nA:\\VEMRO.EXE\n");
const std::string old_config = crlf("FILES=20\nDEVICE=A:\\HIMEM.SYS\n");
const std::string definitions = crlf(
    "*Plain\nFILES=30\n#\nECHO PLAIN > PLAIN.TXT\n&A\n"
    "*On B\nFILES=40\n#@echo off\nECHO ON B > PLAIN.TXT\n&B\n"
    "*End of File\n");

// Boots the tree's drive in dosbox, headless: the drives mounted, the boot
// drive current, its AUTOEXEC.BAT run. False when dosbox could not be run.
bool boot_in_dosbox(const DriveTree& tree, char boot_drive) {
    const std::string home = tree.root + "/home";
    std::filesystem::create_directories(home);
    std::string command = "HOME='" + home + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox";
    for (char d : tree.drives) command += std::string(" -c 'mount ") + d + " \"" + tree.dir(d) + "\"'";
    command +=
        std::string(" -c '") + boot_drive + ":' -c 'call AUTOEXEC.BAT' -c exit > '" + tree.root + "/dosbox.log' 2>&1";
    return std::system(command.c_str()) == 0;
}

void copy_tree(const std::string& from_root, const DriveTree& to) {
    for (char d : to.drives) {
        const std::string from = from_root + "/" + static_cast<char>(d - 'A' + 'a');
        if (std::filesystem::is_directory(from))
            std::filesystem::copy(
                from, to.dir(d),
                std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
}

struct RestoreCase {
    const char* name;
    char letter;
    char drive;  // the boot drive of the configuration
    bool had_autoexec;
    bool had_config;
    std::vector<std::string> args = {};
};

TEST(HostRestore, GivesBackWhatTheNextBootWouldByteForByte) {
    ASSERT_EQ(std::system("command -v dosbox > /dev/null 2>&1"), 0) << "dosbox is needed: apt-get install dosbox";
    const RestoreCase cases[] = {
        {"both files", 'A', 'A', true, true},
        {"only AUTOEXEC.BAT: one .TMP file", 'A', 'A', true, false},
        {"only CONFIG.SYS: one .TMP file", 'A', 'A', false, true},
        {"another drive", 'B', 'B', true, true},
        {"data directory", 'A', 'A', true, true, {"/D=A:\\VEMRO\\"}},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = std::string(1, c.drive) + ":\\";
        Scenario s;
        s.drives = {'A', 'B'};
        s.files["A:\\VEMRO.DAT"] = definitions;
        if (!c.args.empty()) s.files["A:\\VEMRO\\VEMRO.DAT"] = definitions;
        s.files["A:\\IO.SYS"] = "";
        s.files["B:\\IO.SYS"] = "";
        if (c.had_autoexec) s.files[root + "AUTOEXEC.BAT"] = old_autoexec;
        if (c.had_config) s.files[root + "CONFIG.SYS"] = old_config;
        s.args = c.args;
        s.script = {press(c.letter)};
        s.run_commands = false;
        const RunResult real = run_scenario(s);
        ASSERT_EQ(real.end.how, EndKind::reset) << real.screen.dump();

        DriveTree restored({'A', 'B'}), booted({'A', 'B'});
        copy_tree(real.root, restored);
        copy_tree(real.root, booted);
        const HostRun run = run_vemro(restored, {"--restore"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        ASSERT_TRUE(boot_in_dosbox(booted, c.drive)) << "see " << booted.root << "/dosbox.log";

        ASSERT_TRUE(booted.exists(root + "PLAIN.TXT")) << "the boot did not run the restart batch";
        EXPECT_FALSE(restored.exists(root + "PLAIN.TXT")) << "--restore ran the configuration's lines";
        for (const char* name : {"AUTOEXEC.BAT", "CONFIG.SYS", "VEMRO_A.TMP", "VEMRO_C.TMP"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(restored.exists(root + name), booted.exists(root + name));
            EXPECT_EQ(restored.read(root + name), booted.read(root + name));
        }
        EXPECT_EQ(restored.read(root + "AUTOEXEC.BAT"), c.had_autoexec ? old_autoexec : "");
        EXPECT_EQ(restored.read(root + "CONFIG.SYS"), c.had_config ? old_config : "");
        EXPECT_TRUE(has_line(run.out, "  DEL AUTOEXEC.BAT               deleted " + root + "AUTOEXEC.BAT (" +
                                          restored.host(root + "AUTOEXEC.BAT") + ")"))
            << run.out;
        if (c.had_config) {
            EXPECT_TRUE(has_line(run.out, "  REN VEMRO_C.TMP CONFIG.SYS     renamed " + root + "VEMRO_C.TMP (" +
                                              restored.host(root + "VEMRO_C.TMP") + ") -> " + root + "CONFIG.SYS"))
                << run.out;
        }
        // Nothing is pending any more.
        EXPECT_EQ(run_vemro(restored, {"--restore"}).status, 1);
    }
}

// A tree left by a switch of "*Plain" with both files present, written by
// hand: the hand-over, the restart batch, the two .TMP files.
DriveTree pending_switch() {
    DriveTree tree;
    tree.write("A:\\VEMRO.DAT", definitions);
    tree.write("A:\\AUTOEXEC.BAT", crlf("ECHO OFF\nECHO \x1bM\x1b[2K\nAUTO_RUN.BAT\n"));
    tree.write("A:\\CONFIG.SYS", crlf("FILES=30\n"));
    tree.write("A:\\AUTO_RUN.BAT", crlf(":======  VEMRO ReStartUp BAT  ======:\nECHO OFF\nECHO \x1bM\x1b[2K\n"
                                        "DEL AUTOEXEC.BAT\nDEL CONFIG.SYS\nREN VEMRO_A.TMP AUTOEXEC.BAT\n"
                                        "REN VEMRO_C.TMP CONFIG.SYS\nECHO ON\n:===================================:\n"
                                        "ECHO PLAIN > PLAIN.TXT\n\n"));
    tree.write("A:\\VEMRO_A.TMP", old_autoexec);
    tree.write("A:\\VEMRO_C.TMP", old_config);
    return tree;
}

TEST(HostRestore, ChangesNothingWhenThePendingSwitchIsNotVemros) {
    struct Damage {
        const char* name;
        void (*apply)(const DriveTree&);
        const char* says;
    };
    const std::string batch = pending_switch().read("A:\\AUTO_RUN.BAT");
    const Damage cases[] = {
        {"the batch is missing", [](const DriveTree& t) { std::filesystem::remove(t.host("A:\\AUTO_RUN.BAT")); },
         "A:\\: the restart batch A:\\AUTO_RUN.BAT"},
        {"the batch was edited",
         [](const DriveTree& t) { t.write("A:\\AUTO_RUN.BAT", crlf("@ECHO OFF\nDEL AUTOEXEC.BAT\nDEL CONFIG.SYS\n")); },
         "is not one VEMRO wrote"},
        {"the batch's head is not VEMRO's, the rest is",
         [](const DriveTree& t) {
             std::string b = t.read("A:\\AUTO_RUN.BAT");
             b.replace(0, b.find('\r'), ":======  OTHER ReStartUp BAT  ======:");
             t.write("A:\\AUTO_RUN.BAT", b);
         },
         "is not one VEMRO wrote"},
        {"a hand-over with an extra line",
         [](const DriveTree& t) {
             t.write("A:\\AUTOEXEC.BAT", crlf("ECHO OFF\nECHO \x1bM\x1b[2K\nAUTO_RUN.BAT\nECHO MORE\n"));
         },
         "AUTOEXEC.BAT is not the hand-over VEMRO writes"},
        {"a batch of an earlier switch that renames another file",
         [](const DriveTree& t) { std::filesystem::remove(t.host("A:\\VEMRO_C.TMP")); },
         "does not rename the .TMP files that are there"},
    };
    ASSERT_FALSE(batch.empty());
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        const DriveTree tree = pending_switch();
        c.apply(tree);
        const auto before = tree.snapshot();
        const HostRun run = run_vemro(tree, {"--restore"});
        EXPECT_EQ(run.status, 1);
        // A refusal and its reason go to standard error.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("vemro: A:\\: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing changed"), std::string::npos) << run.err;
        EXPECT_TRUE(has_line(run.err, "  VEMRO_A.TMP   A:\\VEMRO_A.TMP (" + tree.host("A:\\VEMRO_A.TMP") + ")"))
            << run.err;
        EXPECT_EQ(tree.snapshot(), before);
    }
}

// A step of the restoring that fails stops there, on standard error with
// its reason; what was done goes to standard output; nothing is lost.
TEST(HostRestore, AFailedStepIsSaidOnStandardErrorWithItsReason) {
    const DriveTree tree = pending_switch();
    std::ofstream(tree.dir('A') + "/autoexec.bat", std::ios::binary) << crlf("ECHO SECOND SPELLING\n");
    const HostRun run = run_vemro(tree, {"--restore"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("A:\\: restoring as"), std::string::npos) << run.out;
    const std::string said = "vemro: DEL AUTOEXEC.BAT could NOT delete A:\\AUTOEXEC.BAT (" +
                             tree.host("A:\\AUTOEXEC.BAT") + "): two host files are this one MS-DOS name: ";
    EXPECT_EQ(run.err.rfind(said, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("vemro: A:\\: stopped; the files not yet restored keep their names."), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("could NOT"), std::string::npos) << run.out;
    EXPECT_EQ(tree.read("A:\\VEMRO_A.TMP"), old_autoexec);
    EXPECT_EQ(tree.read("A:\\VEMRO_C.TMP"), old_config);
}

// The .TMP files of a switch cut short beside start-up files that are not
// VEMRO's hand-over (the user edited AUTOEXEC.BAT meanwhile): --restore gives
// each its name back where that is free, removes it where it holds the live
// file's bytes, and otherwise moves it aside under the first free
// AUTOEXEC.Vnn or CONFIG.Vnn, saying so. No byte is lost, and the next switch
// goes through.
TEST(HostRestore, KeptFilesBesideTheUsersOwnFilesAreMovedAsideNotLost) {
    struct Case {
        const char* name;
        void (*apply)(const DriveTree&);
        std::map<std::string, std::string> after;  // what stands afterwards ("" for absent)
        std::vector<std::string> says;
    };
    const std::string mine = crlf("ECHO MINE\n");
    const std::string new_config = crlf("FILES=30\n");
    const Case cases[] = {
        {"AUTOEXEC.BAT edited after the switch was cut short",
         [](const DriveTree& t) { t.write("A:\\AUTOEXEC.BAT", crlf("ECHO MINE\n")); },
         {{"A:\\AUTOEXEC.BAT", mine},
          {"A:\\AUTOEXEC.V01", old_autoexec},
          {"A:\\CONFIG.SYS", new_config},
          {"A:\\CONFIG.V01", old_config},
          {"A:\\VEMRO_A.TMP", ""},
          {"A:\\VEMRO_C.TMP", ""}},
         {"  moved A:\\VEMRO_A.TMP (", ") aside to A:\\AUTOEXEC.V01 (", "  moved A:\\VEMRO_C.TMP ("}},
        {"AUTOEXEC.V01 taken already",
         [](const DriveTree& t) {
             t.write("A:\\AUTOEXEC.BAT", crlf("ECHO MINE\n"));
             t.write("A:\\AUTOEXEC.V01", crlf("OLDER\n"));
         },
         {{"A:\\AUTOEXEC.V01", crlf("OLDER\n")}, {"A:\\AUTOEXEC.V02", old_autoexec}, {"A:\\CONFIG.V01", old_config}},
         {"aside to A:\\AUTOEXEC.V02 ("}},
        {"no AUTOEXEC.BAT at all",
         [](const DriveTree& t) { std::filesystem::remove(t.host("A:\\AUTOEXEC.BAT")); },
         {{"A:\\AUTOEXEC.BAT", old_autoexec}, {"A:\\CONFIG.V01", old_config}, {"A:\\VEMRO_A.TMP", ""}},
         {"(AUTOEXEC.BAT was missing)"}},
        {"a kept copy beside the previous AUTOEXEC.BAT",
         [](const DriveTree& t) { t.write("A:\\AUTOEXEC.BAT", old_autoexec); },
         {{"A:\\AUTOEXEC.BAT", old_autoexec}, {"A:\\VEMRO_A.TMP", ""}, {"A:\\CONFIG.V01", old_config}},
         {"  removed A:\\VEMRO_A.TMP (", "): the same bytes as AUTOEXEC.BAT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveTree tree = pending_switch();
        c.apply(tree);
        tree.write("A:\\IO.SYS", "");
        std::multiset<std::string> bytes_before;
        for (const auto& e : std::filesystem::directory_iterator(tree.dir('A')))
            bytes_before.insert(tree.read("A:\\" + e.path().filename().string()));
        const HostRun run = run_vemro(tree, {"--restore"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.err, "");
        for (const auto& [path, bytes] : c.after) {
            EXPECT_EQ(tree.exists(path), !bytes.empty()) << path;
            EXPECT_EQ(tree.read(path), bytes) << path;
        }
        for (const std::string& said : c.says)
            EXPECT_NE(run.out.find(said), std::string::npos) << said << "\n" << run.out;
        // Every text that stood in the root stands there still.
        std::multiset<std::string> bytes_after;
        for (const auto& e : std::filesystem::directory_iterator(tree.dir('A')))
            bytes_after.insert(tree.read("A:\\" + e.path().filename().string()));
        for (const std::string& bytes : bytes_before) EXPECT_TRUE(bytes_after.count(bytes)) << "lost: " << bytes;
        // The next switch goes through.
        const BinaryRun next = run_binary_in_pty({"/T=0"}, {"VEMRO_DRIVES=" + tree.drives_variable()});
        EXPECT_EQ(next.status, 0) << next.output;
        EXPECT_TRUE(tree.exists("A:\\VEMRO_A.TMP"));
    }
}

// Every VEMRO_??.TMP, VEMRO_A.TMP and VEMRO_C.TMP in the root of drive A:
// and in the directory of the restart batch.
std::vector<std::string> switch_files_left(const DriveTree& tree, const std::string& batch_dir) {
    std::vector<std::string> found;
    for (const std::string& dir : {std::string("A:\\"), "A:\\" + batch_dir}) {
        for (const auto& entry : std::filesystem::directory_iterator(tree.host(dir))) {
            const std::string name = entry.path().filename().string();
            if ((name.size() == 12 || name.size() == 11) && name.rfind("VEMRO_", 0) == 0 &&
                name.substr(name.size() - 4) == ".TMP")
                found.push_back(dir + name);
        }
        if (batch_dir.empty()) break;
    }
    return found;
}

// The real binary's switch killed (SIGKILL) before each of its file
// operations in turn, with and without hard links; --restore afterwards
// either gives back the previous start-up files byte for byte and leaves no
// file of the switch, or refuses and changes nothing, or finds nothing
// pending with the previous files in place. Never is a file lost.
TEST(HostRestore, AfterAKillAtEveryStepNothingIsLost) {
    const std::string earlier_batch = crlf(":======  VEMRO ReStartUp BAT  ======:\nECHO EARLIER\n");
    const std::string plain = crlf("^DEF_START\n/T 0\n^DEF_END\n*Plain\nFILES=30\n#\nECHO PLAIN\n&A\n*End of File\n");
    struct KillTree {
        const char* name;
        bool links;
        std::vector<std::string> options;  // of the switch, and of --restore
        std::string batch_dir;             // below the root, "" or ending in "\\"
    };
    const KillTree cases[] = {
        {"hard links", true, {"/F"}, ""},
        {"no hard links", false, {"/F"}, ""},
        {"a data directory", true, {"/F", "/D=A:\\VEMRO\\"}, "VEMRO\\"},
    };
    for (const KillTree& c : cases) {
        SCOPED_TRACE(c.name);
        const bool links = c.links;
        std::map<std::string, int> outcomes;
        long kill_at = 1;
        for (;; ++kill_at) {
            SCOPED_TRACE("killed before operation " + std::to_string(kill_at));
            DriveTree tree;
            tree.write("A:\\VEMRO.DAT", plain);
            tree.write("A:\\" + c.batch_dir + "VEMRO.DAT", plain);
            tree.write("A:\\IO.SYS", "");
            tree.write("A:\\AUTOEXEC.BAT", old_autoexec);
            tree.write("A:\\CONFIG.SYS", old_config);
            tree.write("A:\\" + c.batch_dir + "AUTO_RUN.BAT", earlier_batch);
            std::vector<std::string> env{"VEMRO_DRIVES=" + tree.drives_variable(),
                                         "VEMRO_TEST_KILL_AT=" + std::to_string(kill_at)};
            if (!links) env.push_back("VEMRO_TEST_NO_LINKS=1");
            const BinaryRun run = run_binary_in_pty(c.options, env, VEMRO_TEST_BUILD_BINARY);
            ASSERT_FALSE(run.hung);
            if (!run.killed) {
                ASSERT_EQ(run.status, 0) << run.output;
                break;  // the switch ran to its end before this operation
            }
            const auto before = tree.snapshot();
            const std::vector<std::string> before_files = switch_files_left(tree, c.batch_dir);
            std::vector<std::string> restore_args{"--restore"};
            restore_args.insert(restore_args.end(), c.options.begin(), c.options.end());
            const HostRun restore = run_vemro(tree, restore_args);
            std::string outcome;
            if (restore.status == 0) {
                outcome = restore.out.find("\nRestored.") != std::string::npos ? "restored" : "leftovers removed";
                EXPECT_EQ(tree.read("A:\\AUTOEXEC.BAT"), old_autoexec) << restore.out;
                EXPECT_EQ(tree.read("A:\\CONFIG.SYS"), old_config) << restore.out;
                EXPECT_EQ(switch_files_left(tree, c.batch_dir), std::vector<std::string>{}) << restore.out;
                EXPECT_EQ(run_vemro(tree, restore_args).status, 1) << "still pending after --restore";
            } else {
                EXPECT_EQ(restore.status, 1) << restore.out << restore.err;
                EXPECT_EQ(tree.snapshot(), before) << restore.out;
                if (restore.out.rfind("Nothing pending", 0) == 0) {
                    outcome = "nothing pending";
                    EXPECT_EQ(switch_files_left(tree, c.batch_dir), std::vector<std::string>{}) << "a temporary stays";
                    EXPECT_EQ(tree.read("A:\\AUTOEXEC.BAT"), old_autoexec);
                    EXPECT_EQ(tree.read("A:\\CONFIG.SYS"), old_config);
                } else {
                    outcome = "refused";
                    EXPECT_NE(restore.out.find("nothing changed"), std::string::npos) << restore.out;
                    for (const auto& [live, kept, bytes] :
                         {std::tuple{"A:\\AUTOEXEC.BAT", "A:\\VEMRO_A.TMP", old_autoexec},
                          std::tuple{"A:\\CONFIG.SYS", "A:\\VEMRO_C.TMP", old_config}})
                        EXPECT_TRUE(tree.read(live) == bytes || tree.read(kept) == bytes) << live << " lost";
                }
            }
            ++outcomes[outcome];
            // Each temporary that went is named in what --restore said.
            for (const std::string& name : before_files)
                if (!tree.exists(name)) {
                    EXPECT_NE(restore.out.find(name + " ("), std::string::npos) << name << "\n" << restore.out;
                }
        }
        std::string counts;
        for (const auto& [outcome, count] : outcomes) counts += outcome + " " + std::to_string(count) + "; ";
        std::printf("[ %s: kill points %ld ] %s\n", c.name, kill_at - 1, counts.c_str());
        EXPECT_GT(outcomes["restored"], 0) << counts;
        EXPECT_GT(outcomes["leftovers removed"], 0) << counts;
    }
}

}  // namespace
