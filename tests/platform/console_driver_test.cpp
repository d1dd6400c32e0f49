/*
 * Writes text and escape sequences to the console, then compares the global machine's flags,
 * cursor and screen rows with the expected state. Each test first builds an InProcessMachine,
 * whose screen shows what the free functions wrote. Rows and columns count from 1, and move_cursor
 * takes the column first.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/console_services.h"
#include "platform/machine.h"
#include "support/test_machine.h"

namespace {

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

}  // namespace

TEST(ConsoleDriver, SequencesSetTheFlags) {
    const struct {
        const char* text;
        bool function_key_line_shown, cursor_visible;
    } cases[] = {
        {"\x1b[>1h", false, true}, {"\x1b[>1l", true, true},           {"\x1b[>5h", true, false},
        {"\x1b[>5l", true, true},  {"\x1b[>1h\x1b[>5h", false, false},
    };
    for (const auto& c : cases) {
        InProcessMachine m;
        write_standard_output(c.text);
        // Adding 1 skips the escape byte, so a failure message shows readable text such as [>1h.
        EXPECT_EQ(machine.function_key_line_shown, c.function_key_line_shown) << c.text + 1;
        EXPECT_EQ(machine.cursor_visible, c.cursor_visible) << c.text + 1;
        EXPECT_EQ(m.screen().row(1), blanks(80)) << c.text + 1;
    }
}

TEST(ConsoleDriver, AttributeCursorUpAndRowErase) {
    InProcessMachine m;
    for (const char* reset : {"\x1b[m", "\x1b[0m"}) {
        set_text_attribute(0x204);
        write_standard_output(reset);
        EXPECT_EQ(machine.screen.attribute, 15) << reset + 1;
    }

    move_cursor(7, 5);
    write_standard_output("\x1bM");
    EXPECT_EQ(cursor_row(), 4);
    move_cursor(7, 1);
    write_standard_output("\x1bM");
    EXPECT_EQ(cursor_row(), 1);

    move_cursor(1, 3);
    write_standard_output("keep");
    move_cursor(1, 2);
    write_standard_output("erase me");
    write_standard_output("\x1b[2K");
    EXPECT_EQ(m.screen().row(2), blanks(80));
    EXPECT_EQ(m.screen().row(3).substr(0, 4), "keep");
    // Eight characters took the cursor from column 1 to 9, and erasing the row leaves it there.
    EXPECT_EQ(cursor_column(), 9);
}

TEST(ConsoleDriver, LineEndIsCrLfAndUnknownSequencesAreDropped) {
    InProcessMachine m;
    move_cursor(5, 1);
    // Starting at column 5 makes row 1 4 + 2 + 74 = 80 cells; \x1b(B is dropped together with its
    // B, so only g follows.
    write_standard_output("ab\ncd\x1b[2Jef\x1b(Bg");
    EXPECT_EQ(m.screen().row(1), "    ab" + blanks(74));
    EXPECT_EQ(m.screen().row(2), "cdefg" + blanks(75));
}

TEST(ConsoleDriver, SequenceSplitAcrossWrites) {
    InProcessMachine m;
    // The parser's state must outlive a call: 5h completes the sequence begun here, and y lands
    // right after x.
    write_standard_output("x\x1b[>");
    write_standard_output("5hy\x1b");
    write_standard_output("[");
    write_standard_output("m");
    EXPECT_FALSE(machine.cursor_visible);
    EXPECT_EQ(m.screen().row(1).substr(0, 3), "xy ");
}

TEST(ConsoleDriver, StandardErrorIsShownAndRecorded) {
    InProcessMachine m;
    // The bell is counted but takes no cell, so V stands in column 1.
    write_standard_error("\aVEMRO\n");
    write_standard_error("x");
    EXPECT_EQ(machine.standard_error_record, "\aVEMRO\nx");
    EXPECT_EQ(m.screen().row(1).substr(0, 5), "VEMRO");
    EXPECT_EQ(m.screen().row(2).substr(0, 2), "x ");
    EXPECT_EQ(machine.screen.bells, 1u);
}

TEST(ConsoleServices, ScreenRowsLeaveTheFunctionKeyLine) {
    InProcessMachine m(30);
    EXPECT_TRUE(function_key_line_shown());
    EXPECT_EQ(screen_rows(), 29);
    write_standard_output("\x1b[>1h");
    EXPECT_FALSE(function_key_line_shown());
    EXPECT_EQ(screen_rows(), 30);
}
