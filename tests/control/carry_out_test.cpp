// The carrying out of a chosen configuration, called directly with the state
// that the reader and the menu leave: entry command, boot-drive check, write,
// log, pre-restart command, the separator and the restart.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bootswitch/switch_setup.h"
#include "control/main_driver.h"
#include "platform/console_services.h"
#include "support/test_machine.h"

namespace {

// Kept with "\n" line ends; set_up converts them when it writes the file.
const std::string definitions = "*Plain\nFILES=30\n#\nECHO A\n&A\n*Other\nFILES=40\n#\nECHO B\n*End of File\n";
const std::string old_autoexec = crlf("VEMRO\n");

// What one call came to: either the program's end, or a return to the menu with the flag that the
// call filled in.
struct Outcome {
    std::optional<ProgramEnd> end;  // nullopt: back to the menu
    bool screen_setup_next = false;
};

// Runs one configuration and turns a thrown ProgramEnd into a value, so that a test can check both
// ways out. The error record is cleared first and then holds this call's messages alone.
Outcome carry_out(int entry) {
    Outcome out;
    machine.standard_error_record.clear();
    try {
        carry_out_configuration(entry, out.screen_setup_next);
    } catch (const ProgramEnd& end) {
        out.end = end;
    }
    return out;
}

// A pass read from the definitions above, with both drives holding a system.
void set_up(InProcessMachine& m) {
    // Goes first because it resets the state to defaults; the settings and entry fields below are
    // laid over them.
    set_up_pass();
    machine.run_commands = false;
    settings.log_enabled = 1;
    m.write_file("A:\\VEMRO.DAT", crlf(definitions));
    m.write_file("A:\\IO.SYS", "");
    m.write_file("B:\\IO.SYS", "");
    m.write_file("A:\\AUTOEXEC.BAT", old_autoexec);
    m.write_file("B:\\AUTOEXEC.BAT", old_autoexec);
    for (int e = 0; e < 2; ++e) systems.entries[e].selectable = 1;
    // Drive 1 is B:, while entry 0 stays on A:. Both drives hold the same files, so a test can
    // tell by the drive which entry was switched.
    systems.entries[1].boot_drive = 1;
}

TEST(CarryOutConfiguration, EntryCommandRunsInsteadOfTheSwitch) {
    InProcessMachine m;
    set_up(m);
    copy_text(systems.entries[0].run_command, "GAME.BAT\n");
    // Hides the function key line beforehand, so that finding it shown below proves that carrying
    // out the command brought it back.
    write_standard_output("\x1b[>1h");

    const Outcome out = carry_out(0);
    ASSERT_FALSE(out.end);
    EXPECT_TRUE(out.screen_setup_next);
    // The command is passed on with its line end. As run_commands is off, it is recorded and not
    // started.
    EXPECT_EQ(machine.ran, std::vector<std::string>{"GAME.BAT\n"});
    EXPECT_TRUE(m.screen().function_key_line_shown);
    EXPECT_EQ(m.read_file("A:\\AUTOEXEC.BAT"), old_autoexec);
    EXPECT_FALSE(file_present(m, "A:\\AUTO_RUN.BAT"));
    EXPECT_FALSE(file_present(m, "A:\\VEMRO.LOG")) << "an entry command is not logged";
}

TEST(CarryOutConfiguration, WithoutRebooterOrPreRestartCommandTheResetFollowsTheSeparator) {
    InProcessMachine m;
    set_up(m);
    const Outcome out = carry_out(0);
    ASSERT_TRUE(out.end);
    EXPECT_EQ(out.end->how, EndKind::reset);
    EXPECT_EQ(out.end->status, 0);

    const ScreenShot s = m.screen();
    EXPECT_EQ(s.text(32, 12, 16), "Select Ａ System") << s.dump();
    // The text starts at column 32 and "Select " takes seven columns, so the drive letter stands
    // at 39. It is full-width, which makes the whole text 16 columns wide.
    EXPECT_EQ(s.attribute_at(39, 12), 526);
    EXPECT_EQ(s.text(77, 16, 3), "[R]");
    EXPECT_EQ(s.cursor_column, 1);
    EXPECT_EQ(s.cursor_row, 18);
    EXPECT_TRUE(machine.ran.empty());
    EXPECT_EQ(m.read_file("A:\\VEMRO_A.TMP"), old_autoexec);
    EXPECT_NE(m.read_file("A:\\VEMRO.LOG").find("[A]"), std::string::npos);
}

// The pre-restart command runs on a cleared screen after the files are
// written and logged.
TEST(CarryOutConfiguration, PreRestartCommandRunsAfterTheWriteOnAClearedScreen) {
    InProcessMachine m;
    set_up(m);
    // set_up turned this off; here the command must really run, because its effect on the disk is
    // what is checked.
    machine.run_commands = true;
    // The && chain writes SAW.TXT only if the restart batch and the log both exist when the
    // command starts, which proves the order.
    copy_text(systems.pre_restart_command, "test -f AUTO_RUN.BAT && test -f VEMRO.LOG && echo yes > SAW.TXT\n");

    const Outcome out = carry_out(0);
    ASSERT_TRUE(out.end);
    EXPECT_EQ(out.end->how, EndKind::reset);
    EXPECT_EQ(m.read_file("A:\\SAW.TXT"), "yes\n");
    const ScreenShot s = m.screen();
    for (int r = 1; r <= s.rows; ++r) EXPECT_EQ(s.row(r), std::string(80, ' ')) << s.dump();
}

TEST(CarryOutConfiguration, RebooterReplacesTheProgramWithTheBootDrive) {
    InProcessMachine m;
    set_up(m);
    m.write_file("A:\\REBOOT.SH", "#!/bin/sh\n");
    // Without the execute permission the rebooter would fail to start, as a missing one does.
    std::filesystem::permissions(host_file(m, "A:\\REBOOT.SH"), std::filesystem::perms::owner_all);
    copy_text(settings.rebooter, "A:\\REBOOT.SH ");

    const Outcome out = carry_out(1);
    ASSERT_TRUE(out.end);
    // The machine's replace hook reports the exec as a ProgramEnd, so the program name and
    // arguments can be checked without losing the test process.
    EXPECT_EQ(out.end->how, EndKind::exec);
    EXPECT_EQ(out.end->program, "A:\\REBOOT.SH ");
    // The blank that ends the rebooter setting stays in the name, and the drive "B:" of entry 1 is
    // a separate argument.
    EXPECT_EQ(out.end->args, (std::vector<std::string>{"A:\\REBOOT.SH ", "B:"}));
    EXPECT_EQ(m.read_file("B:\\VEMRO_A.TMP"), old_autoexec) << "the switch is done before the restart";
}

// A real exec: the rebooter script sees the drive as its one argument.
TEST(CarryOutConfiguration, RebooterScriptReceivesTheDrive) {
    InProcessMachine m;
    set_up(m);
    m.write_file("A:\\REBOOT.SH", "#!/bin/sh\necho \"$#:$1\" > ARGS.TXT\n");
    std::filesystem::permissions(host_file(m, "A:\\REBOOT.SH"), std::filesystem::perms::owner_all);
    copy_text(settings.rebooter, "A:\\REBOOT.SH ");

    // Empties the output buffers before the fork; otherwise the child would hold a copy of pending
    // output and could write it a second time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        machine.hooks.replace = nullptr;  // exec for real
        // Nothing may escape from the child, or it would go on running the tests beside the
        // parent. If the exec does not happen, it leaves with 99 and no clean-up.
        try {
            bool setup_next = false;
            carry_out_configuration(0, setup_next);
        } catch (...) {}
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 0 is the exit status of the script itself, while 99 means that the call came back in the
    // child.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the rebooter did not replace the program";
    // The script writes its argument count, a colon and the first argument: 1, ":" and "A:" give
    // "1:A:".
    EXPECT_EQ(m.read_file("A:\\ARGS.TXT"), "1:A:\n");
}

TEST(CarryOutConfiguration, RebooterThatCannotStartIsFatal) {
    InProcessMachine m;
    set_up(m);
    copy_text(settings.rebooter, "A:\\NONE.EXE ");
    const Outcome out = carry_out(0);
    ASSERT_TRUE(out.end);
    EXPECT_EQ(out.end->how, EndKind::exit);
    EXPECT_EQ(out.end->status, 1);
    EXPECT_EQ(machine.standard_error_record, "\nリブーターが実行できませんでした。(4)\n");
}

// Giving up at the boot-drive check goes back to the menu with nothing
// written; a failed write ends before anything is logged.
TEST(CarryOutConfiguration, NothingIsLoggedWithoutAFinishedSwitch) {
    {
        InProcessMachine m;
        set_up(m);
        // Entry 1 starts from B:, so without IO.SYS there the boot-drive check stops and waits for
        // a key. The Escape queued next gives up.
        std::filesystem::remove(host_file(m, "B:\\IO.SYS"));
        m.keys({press(keys::escape)});
        const Outcome out = carry_out(1);
        EXPECT_FALSE(out.end);
        EXPECT_TRUE(out.screen_setup_next);
        EXPECT_EQ(m.read_file("B:\\AUTOEXEC.BAT"), old_autoexec);
        EXPECT_FALSE(file_present(m, "A:\\VEMRO.LOG"));
    }
    {
        // The first machine is gone by the end of its block, so this one sets up the shared global
        // machine afresh.
        InProcessMachine m;
        set_up(m);
        // The switch needs this name for the old AUTOEXEC.BAT. Even an empty file already there
        // makes the write fail with status 1.
        m.write_file("A:\\VEMRO_A.TMP", "");
        const Outcome out = carry_out(0);
        ASSERT_TRUE(out.end);
        EXPECT_EQ(out.end->status, 1);
        EXPECT_FALSE(file_present(m, "A:\\VEMRO.LOG"));
    }
}

}  // namespace
