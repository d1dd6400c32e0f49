/*
 * Runs switches that are made to fail and checks what they report and what they leave on the
 * drives. Each test builds an InProcessMachine, calls set_up_pass, writes the files of the scene,
 * picks entry and drive with choose_drive and then calls switch_entry, which gives a ProgramEnd on
 * failure and nothing on success. The scene is shared through the globals machine and paths, so
 * changes to them come after set_up_pass. Where the whole drive matters, drive_files maps are
 * compared, taken before the switch or from a run that succeeded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bootswitch/switch_setup.h"
#include "support/test_machine.h"

namespace {

// Compared whole with the recorded standard error, so the newline at each end counts.
// delete_failed belongs to no row of failure_cases; the test that fails one operation after
// another has to bring it up.
const std::string rename_failed = "\nファイル名の変更が出来ませんでした。(5)\n";
const std::string create_failed = "\nファイルが作成できませんでした。(2)\n";
const std::string delete_failed = "\nファイルが削除できませんでした。(3)\n";
const std::string load_missing = "\n@LOAD=で指定されたファイルが見つかりませんでした。(6)\n";

const std::string old_autoexec = "VEMRO\n";
const std::string old_config = "FILES=20\n";
const std::string definitions = "*A\nFILES=30\n#\nECHO A\n*End of File\n";

// An ASSERT_ in a void helper returns from the helper alone, so the caller goes on and still
// compares the drive when the switch wrongly succeeded. It has to be an ASSERT_ because the next
// lines dereference end.
void expect_fatal(const std::optional<ProgramEnd>& end, const std::string& message) {
    ASSERT_TRUE(end) << "the switch reported success";
    EXPECT_EQ(end->how, EndKind::exit);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(machine.standard_error_record, message);
}

struct FailureCase {
    const char* name;
    std::function<void(InProcessMachine&)> arrange;  // after the pass is set up
    std::string message;
    // Searched for as a substring, so a text may stop where a host path would begin.
    std::string note;  // what the host line names: code, MS-DOS name and reason
};

void both_start_up_files(InProcessMachine& m) {
    m.write_file("A:\\AUTOEXEC.BAT", crlf(old_autoexec));
    m.write_file("A:\\CONFIG.SYS", crlf(old_config));
}

// Rows alter a scene the test has already laid down. Where a note carries a number, it goes with
// the message: 52 with rename_failed, 53 with create_failed, 55 with load_missing.
std::vector<FailureCase> failure_cases() {
    return {
        {"VEMRO_A.TMP left by a switch whose boot never ran",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             // STALE differs from the live AUTOEXEC.BAT, so removing this file would lose a text
             // found nowhere else, and the switch must stop. With equal texts it would be a
             // removable leftover, as in the WriteStartupFilesLeftovers test.
             m.write_file("A:\\VEMRO_A.TMP", crlf("STALE\n"));
         },
         rename_failed, "fatal error 52: A:\\VEMRO_A.TMP (" /* host path */},
        {"VEMRO_C.TMP left: stops before AUTOEXEC.BAT is touched",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             m.write_file("A:\\VEMRO_C.TMP", crlf("STALE\n"));
         },
         rename_failed, "an earlier switch is still pending; run `vemro --restore` to finish it"},
        {"a switch killed after its AUTOEXEC.BAT was in place, where there was none before",
         [](InProcessMachine& m) {
             m.write_file("A:\\CONFIG.SYS", crlf(old_config));
             m.write_file("A:\\VEMRO_C.TMP", crlf(old_config));  // kept, CONFIG.SYS not yet replaced
             // CONFIG.SYS and its kept copy are equal here, yet the switch must refuse:
             // AUTOEXEC.BAT already holds the hand-over text, so the earlier switch had begun to
             // replace live files. Equal copies alone do not make a leftover.
             m.write_file("A:\\AUTOEXEC.BAT", crlf(hand_over("AUTO_RUN.BAT")));
         },
         rename_failed, "fatal error 52: A:\\VEMRO_C.TMP"},
        {"definition file missing",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             copy_text(paths.definition_path, "A:\\NONE.DAT");
         },
         create_failed, "fatal error 53: A:\\NONE.DAT"},
        {"restart batch cannot be created",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             m.write_file("B:\\VEMRO.DAT", crlf(definitions));
             copy_text(paths.definition_path, "B:\\VEMRO.DAT");
             copy_text(paths.restart_batch_path, "B:\\AUTO_RUN.BAT");
             // Index 1 is B:, where both paths now point, so the restart batch's temporary fails
             // while A: stays writable.
             machine.drives.read_only[1] = true;
         },
         create_failed, "fatal error 53: B:\\VEMRO_NR.TMP"},
        {"CONFIG.SYS cannot be created",
         [](InProcessMachine& m) {
             m.write_file("B:\\VEMRO.DAT", crlf(definitions));
             copy_text(paths.definition_path, "B:\\VEMRO.DAT");
             copy_text(paths.restart_batch_path, "B:\\AUTO_RUN.BAT");
             // The batch can be created on B: this time and A: is read-only, so the failure falls
             // on the new CONFIG.SYS. With no start-up files written, none has to be kept first.
             machine.drives.read_only[0] = true;
         },
         create_failed, "fatal error 53: A:\\VEMRO_NC.TMP"},
        {"full disk: a write that fails is not a finished switch",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             machine.faults.write_limit = 20;
         },
         create_failed, "cannot write (is the disk full?); the drive is as it was before the switch"},
        {"@LOAD file missing, after lines that would have been written",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             // Replaces the test's own definition file. FILES=30 comes before the missing file, so
             // output for CONFIG.SYS precedes the failure and must not survive it.
             m.write_file("A:\\VEMRO.DAT", crlf("*A\nFILES=30\n@LOAD=NONE.SYS\nBUFFERS=9\n#\n*End of File\n"));
         },
         load_missing, "fatal error 55: NONE.SYS ("},
        {"an AUTO_RUN.BAT that is a directory",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             std::filesystem::create_directories(m.root + "/a/AUTO_RUN.BAT");
         },
         create_failed, "fatal error 53: AUTO_RUN.BAT"},
    };
}

// Whatever fails, it fails before the first change or is undone: every file
// of every drive is byte for byte as before, and no file is new.
TEST(WriteStartupFilesFailure, EachEndsWithItsMessageAndLeavesTheDriveAsItWas) {
    for (const FailureCase& c : failure_cases()) {
        SCOPED_TRACE(c.name);
        InProcessMachine m;
        set_up_pass();
        m.write_file("A:\\VEMRO.DAT", crlf(definitions));
        m.write_file("B:\\KEEP.TXT", "kept");
        machine.drives.root[1] = m.root + "/b";
        choose_drive(0, 0);
        // Runs after set_up_pass, since rows override paths, and before the snapshot, so that a
        // row's stale files count as part of the drive to be preserved.
        c.arrange(m);
        const auto before = drive_files(m);
        expect_fatal(switch_entry(0), c.message);
        EXPECT_EQ(drive_files(m), before);
        EXPECT_NE(machine.host_notes.find(c.note), std::string::npos) << machine.host_notes;
        // rfind from position 0 can match at the start alone, so this is a starts-with check.
        EXPECT_EQ(machine.host_notes.rfind("vemro: fatal error ", 0), 0u) << machine.host_notes;
    }
}

// An @LOAD line that names no file, or a name too long for its 49
// characters, is a file that cannot be found; a name of 49 characters is used.
TEST(WriteStartupFilesFailure, LoadLinesThatNameNoUsableFile) {
    const std::string name_49 = std::string(36, 'D') + "\\X2345678.SYS";
    const std::string name_50 = std::string(37, 'D') + "\\X2345678.SYS";
    ASSERT_EQ(name_49.size(), 49u);
    const struct {
        std::string line;
        bool found;
    } cases[] = {
        {"@LOAD", false},        {"@LOAD=", false},           {"@LOAD= \\ ", false},
        {"@LOADDRV.SYS", false}, {"@LOAD=" + name_50, false}, {"@LOAD=" + name_49, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        InProcessMachine m;
        set_up_pass();
        m.write_file("A:\\VEMRO.DAT", crlf("*A\n" + c.line + "\n#\n*End of File\n"));
        m.write_file("A:\\DRV.SYS", crlf("DEVICE=D.SYS\n"));
        m.write_file("A:\\" + name_49, crlf("DEVICE=49.SYS\n"));
        // This file exists, as does DRV.SYS, so the 50-character name and @LOADDRV.SYS fail for
        // their form and not for want of a file. The differing texts show which file was read.
        m.write_file("A:\\" + name_50, crlf("DEVICE=50.SYS\n"));
        choose_drive(0, 0);
        const auto end = switch_entry(0);
        if (c.found) {
            EXPECT_FALSE(end) << machine.standard_error_record;
            EXPECT_EQ(m.read_file("A:\\CONFIG.SYS"), crlf("DEVICE=49.SYS\n"));
        } else {
            expect_fatal(end, load_missing);
        }
    }
}

// Whatever single file operation fails (creates, writes, flushes, closes,
// links, renames, deletes), the switch either leaves exactly the files of a
// switch without failures or ends with its fatal error and the drive byte
// for byte as it was: there is no third state. Also with a drive that has no
// hard links, where the previous files are copied.
TEST(WriteStartupFilesFailure, AnyFailedFileOperationIsCompleteOrUndone) {
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "hard links" : "no hard links");
        // Rebuilds the same scene for every run, so that operation n is the same step of the
        // switch each time.
        auto arrange = [links](InProcessMachine& m) {
            set_up_pass();
            m.write_file("A:\\VEMRO.DAT", crlf("*A\nFILES=30\n@LOAD=DRV.SYS\n#\nECHO A\n*End of File\n"));
            m.write_file("A:\\DRV.SYS", crlf("DEVICE=D.SYS\n"));
            m.write_file("A:\\AUTO_RUN.BAT", crlf("ECHO EARLIER SWITCH\n"));
            both_start_up_files(m);
            machine.drives.no_links[0] = !links;
            choose_drive(0, 0);
        };
        // A run without faults comes first: it supplies the number of operations to try and the
        // files of a completed switch.
        long operations = 0;
        std::map<std::string, std::string> complete;
        {
            InProcessMachine m;
            arrange(m);
            ASSERT_FALSE(switch_entry(0)) << machine.standard_error_record;
            operations = machine.faults.operations;
            complete = drive_files(m);
        }
        ASSERT_GT(operations, 10);

        std::map<std::string, int> failed_kinds;  // message to count
        for (long n = 1; n <= operations; ++n) {
            SCOPED_TRACE("operation " + std::to_string(n));
            InProcessMachine m;
            arrange(m);
            const auto before = drive_files(m);
            // Armed after the scene and its snapshot are done, so neither of them can take the
            // failure.
            machine.faults.fail_at = n;
            const auto end = switch_entry(0);
            // Success in spite of the fault is accepted if the result equals the reference run; a
            // half-done switch reported as success would show here.
            if (!end) {
                EXPECT_EQ(drive_files(m), complete);
                continue;
            }
            EXPECT_EQ(end->status, 1);
            const std::string& message = machine.standard_error_record;
            EXPECT_TRUE(message == rename_failed || message == create_failed || message == load_missing ||
                        message == delete_failed)
                << message;
            ++failed_kinds[message];
            EXPECT_EQ(drive_files(m), before);
        }
        // operator[] yields 0 for a message that was not seen, so a kind of failure the loop did
        // not reach fails the test instead of passing unnoticed.
        for (const std::string* m : {&rename_failed, &create_failed, &load_missing, &delete_failed})
            EXPECT_GT(failed_kinds[*m], 0) << *m;
    }
}

}  // namespace

// What a killed switch left while the user's files were still live: copies
// of them under the .TMP names and temporaries. The next switch removes them
// and switches as if they had never been there.
TEST(WriteStartupFilesLeftovers, AKilledSwitchLeavesNothingTheNextOneMinds) {
    auto arrange = [](InProcessMachine& m, bool leftovers) {
        set_up_pass();
        m.write_file("A:\\VEMRO.DAT", crlf(definitions));
        both_start_up_files(m);
        m.write_file("A:\\AUTO_RUN.BAT", crlf("ECHO EARLIER\n"));
        if (leftovers) {
            // Same texts as the live AUTOEXEC.BAT and CONFIG.SYS, still in place: that makes these
            // spare copies. With another text under VEMRO_A.TMP the switch stops with
            // rename_failed.
            m.write_file("A:\\VEMRO_A.TMP", crlf(old_autoexec));
            m.write_file("A:\\VEMRO_C.TMP", crlf(old_config));
            for (const char* name : {"VEMRO_NA.TMP", "VEMRO_NC.TMP", "VEMRO_NR.TMP", "VEMRO_KA.TMP", "VEMRO_OR.TMP"})
                m.write_file(std::string("A:\\") + name, "cut sh");
        }
        choose_drive(0, 0);
    };
    std::map<std::string, std::string> clean;
    {
        InProcessMachine m;
        arrange(m, false);
        ASSERT_FALSE(switch_entry(0)) << machine.standard_error_record;
        clean = drive_files(m);
    }
    InProcessMachine m;
    arrange(m, true);
    ASSERT_FALSE(switch_entry(0)) << machine.standard_error_record << machine.host_notes;
    // The maps hold names as well as contents, so a single leftover that was not removed is enough
    // to fail.
    EXPECT_EQ(drive_files(m), clean);
}
