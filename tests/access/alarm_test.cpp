// The alarm: the built-in red warning that never ends, and the alarm program.
#include "access/alarm.h"

#include <gtest/gtest.h>

#include <string>

#include "common/bounded_text.h"
#include "control/program_defaults.h"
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
    // It sleeps between the words, a few a second (in virtual time).
    const std::int64_t ms_per_word = (script_player.now_ms - start_ms) / static_cast<std::int64_t>(words);
    EXPECT_GE(ms_per_word, 100);
    EXPECT_LE(ms_per_word, 500);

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

}  // namespace
