// The alarm: the built-in red warning that never ends, and the alarm program.
#include "access/alarm.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/bounded_text.h"
#include "control/options.h"
#include "control/program_defaults.h"
#include "platform/console_services.h"
#include "state/program_state.h"
#include "support/script_player.h"
#include "support/test_machine.h"

namespace {

ProgramEnd run_alarm() {
    try {
        raise_alarm();
    } catch (const ProgramEnd& end) {
        return end;
    }
    ADD_FAILURE() << "raise_alarm returned";
    return {};
}

TEST(Alarm, BuiltInFillsTheScreenWithRedWordsAndRingsReadingNoKey) {
    InProcessMachine m;
    reset_to_defaults();
    script_player.output_budget = 20'000;  // the alarm never ends by itself
    m.keys({press(keys::escape), press(keys::enter), press('Q')});
    const std::uint64_t bells_before = machine.screen.bells;
    const std::int64_t start_ms = script_player.now_ms;

    const ProgramEnd end = run_alarm();
    EXPECT_EQ(end.how, EndKind::budget);
    EXPECT_FALSE(machine.any_key_read);  // the keys arrived and stay unread
    EXPECT_EQ(machine.key_count, 3);
    const std::uint64_t words = machine.screen.bells - bells_before;
    EXPECT_GT(words, 1000u);
    // A screenful of words and one more, then a frame of the display (in
    // virtual time): the words come as fast as the screen can show them, and
    // the program sleeps between the frames.
    const std::int64_t frames = (script_player.now_ms - start_ms) / display_frame_ms;
    EXPECT_GE(frames, 5);
    EXPECT_GE(words, static_cast<std::uint64_t>(frames) * 201);
    EXPECT_LE(words, static_cast<std::uint64_t>(frames + 1) * 201);

    const ScreenShot shot = m.screen();
    std::string full_row;
    for (int i = 0; i < 8; ++i) full_row += "DENGER!   ";  // ten columns a word: a row holds eight
    for (int row = 1; row < 25; ++row) {
        EXPECT_EQ(shot.row(row), full_row) << row << "\n" << shot.dump();
        EXPECT_EQ(shot.attribute_at(1, row), 4) << row;
        EXPECT_EQ(shot.attribute_at(77, row), 4) << row;
    }
}

TEST(Alarm, ProgramRunsAndTheProgramEndsWithStatusOne) {
    InProcessMachine m;
    reset_to_defaults();
    copy_text(settings.alarm_program, "exit 7");
    const ProgramEnd end = run_alarm();
    EXPECT_EQ(end.how, EndKind::exit);
    EXPECT_EQ(end.status, 1);
    ASSERT_EQ(machine.ran.size(), 1u);
    EXPECT_EQ(machine.ran[0], "exit 7");
}

// W= reaches the program upper-cased; its first word, a host path or a drive
// path, still names the program whatever the case of the host's names.
TEST(Alarm, ProgramNamedByAHostOrADrivePathInAnyCase) {
    InProcessMachine m;
    const std::string record = m.root + "/record.txt";
    setenv("VEMRO_TEST_RECORD", record.c_str(), 1);
    const std::string body = "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > \"$VEMRO_TEST_RECORD\"\n";
    const std::string host_program = m.root + "/bin/Ring.sh";
    const std::string drive_program = m.root + "/a/Tools/ring.sh";
    for (const std::string& program : {host_program, drive_program}) {
        std::filesystem::create_directories(std::filesystem::path(program).parent_path());
        std::ofstream(program) << body;
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    const struct {
        std::string option;
        std::string received;
    } cases[] = {
        {"/W=" + host_program + " one  Two", host_program + "|ONE|TWO|"},
        {"/w=a:\\tools\\ring.sh X", drive_program + "|X|"},
    };
    for (const auto& c : cases) {
        reset_to_defaults();
        std::filesystem::remove(record);
        std::string option = c.option;
        apply_option(option.data());
        const ProgramEnd end = run_alarm();
        EXPECT_EQ(end.how, EndKind::exit) << c.option;
        EXPECT_EQ(end.status, 1);
        std::ifstream in(record);
        const std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(received, c.received) << c.option;
    }
    unsetenv("VEMRO_TEST_RECORD");
}

// A drive whose host directory's name holds a line end: the line is cut at
// its own line end before the program's host path is quoted, so the path
// stays whole.
TEST(Alarm, ProgramOnADriveWhoseDirectoryNameHoldsALineEnd) {
    InProcessMachine m;
    const std::string record = m.root + "/record.txt";
    setenv("VEMRO_TEST_RECORD", record.c_str(), 1);
    const std::string drive = m.root + "/drive\nwith line end";
    const std::string program = drive + "/RING.SH";
    std::filesystem::create_directories(drive);
    std::ofstream(program) << "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > \"$VEMRO_TEST_RECORD\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    machine.drives.root[0] = drive;
    reset_to_defaults();
    std::string option = "/W=A:\\RING.SH loud\n";
    apply_option(option.data());
    const ProgramEnd end = run_alarm();
    EXPECT_EQ(end.how, EndKind::exit);
    std::ifstream in(record);
    const std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(received, program + "|LOUD|");
    unsetenv("VEMRO_TEST_RECORD");
}

}  // namespace
