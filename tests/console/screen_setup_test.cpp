/*
 * Checks that screen_setup prepares the console for the menu and that orderly_exit undoes it.
 * Setup notes the break flag it finds and turns it off; the exit puts that flag back, so the two
 * belong together as a pair. On the in-process machine the end of the program arrives as a thrown
 * ProgramEnd.
 */
#include <gtest/gtest.h>

#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "platform/machine.h"
#include "support/test_machine.h"

TEST(ScreenSetup, HidesCursorAndKeyLineAndOrderlyExitBringsThemBack) {
    InProcessMachine m;
    // An unusual attribute and some text come first, so that attribute 15 and the blank row below
    // are visibly the work of screen_setup.
    set_text_attribute(0x204);
    write_coloured("old text");
    screen_setup();
    EXPECT_FALSE(machine.function_key_line_shown);
    EXPECT_FALSE(machine.cursor_visible);
    EXPECT_EQ(machine.screen.attribute, 15);
    EXPECT_FALSE(get_break_check());
    EXPECT_EQ(m.screen().row(1), std::string(80, ' '));

    write_coloured("menu");
    try {
        orderly_exit();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.how, EndKind::exit);
        EXPECT_EQ(end.status, 1);
        EXPECT_TRUE(machine.function_key_line_shown);
        EXPECT_TRUE(machine.cursor_visible);
        EXPECT_TRUE(get_break_check());
        EXPECT_EQ(m.screen().row(1), std::string(80, ' '));
        EXPECT_EQ(cursor_column(), 1);
        // The test passes only through this return; reaching FAIL means that no ProgramEnd was
        // thrown.
        return;
    }
    FAIL() << "orderly_exit returned";
}

TEST(ScreenSetup, OrderlyExitRestoresTheBreakFlagFoundByTheLastSetup) {
    InProcessMachine m;
    set_break_check(false);
    screen_setup();
    // Changed after the setup on purpose: the exit must bring back the false found by
    // screen_setup, not the value in force when it is called.
    set_break_check(true);
    EXPECT_THROW(orderly_exit(), ProgramEnd);
    EXPECT_FALSE(get_break_check());
}
