// The launch of the schedule tool: its command lines from the calendar
// state, the question for the following month and its answers.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "scheduler/calendar.h"
#include "scheduler/schedule_tool.h"
#include "scheduler_fixture.h"

namespace {

// Sets the calendar state by hand, because these tests call launch_schedule_tool without drawing
// the week view first. With first_day 26 of 31 the seventh day would be 26 + 6 = 32, past the
// month; with 5 it is 11.
void displayed(int year, int month, int first_day, int days) {
    calendar_state.year = static_cast<std::int16_t>(year);
    calendar_state.month = static_cast<std::int16_t>(month);
    calendar_state.first_day = static_cast<std::int16_t>(first_day);
    calendar_state.days_in_month = static_cast<std::int16_t>(days);
}

}  // namespace

TEST(ScheduleTool, AnswersToTheQuestionForTheFollowingMonth) {
    struct Case {
        std::uint16_t answer;
        bool yes;
    } cases[] = {
        {keys::enter, true},   {keys::ch('\n'), true}, {keys::ch(' '), true}, {keys::ch('y'), true},
        {keys::ch('Y'), true}, {keys::ch('n'), false}, {keys::escape, false}, {keys::ch('x'), false},
    };
    for (const Case& c : cases) {
        InProcessMachine m(25, on(1992, 12, 26));
        scheduler_settings();
        machine.run_commands = false;
        displayed(1992, 12, 26, 31);
        // The answer is queued before the launch, because the question is asked and answered
        // inside that one call.
        m.keys({press(c.answer)});
        launch_schedule_tool();

        std::vector<std::string> expected{"KALN 19921226 VEMS1992.12"};
        // The month has two digits in the date argument but the day is not padded, so 1993, 01, 1
        // gives 1993011. The file name pads neither.
        if (c.yes) expected.push_back("KALN 1993011 VEMS1993.1");
        EXPECT_EQ(machine.ran, expected) << c.answer;
        EXPECT_EQ(trimmed(m.screen().row(2)), "次月編集しますか？ ([y]/n)") << m.screen().dump();
        EXPECT_EQ(calendar_state.first_day, c.yes ? 1 : 26);
    }
}

TEST(ScheduleTool, OneRunWhileTheWeekStaysInTheMonth) {
    InProcessMachine m(25, on(1992, 10, 5));
    scheduler_settings("A:\\DATA\\");
    machine.run_commands = false;
    displayed(1992, 10, 5, 31);
    launch_schedule_tool();
    EXPECT_EQ(machine.ran, std::vector<std::string>{"KALN 1992105 A:\\DATA\\VEMS1992.10"});
    // An empty row 2 shows that the question was not asked.
    EXPECT_EQ(trimmed(m.screen().row(2)), "");
}
