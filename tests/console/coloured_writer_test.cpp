/*
 * Checks how write_coloured turns escape sequences into attributes and cells on the in-process
 * screen, and which cell put_graphic stores for a half-width code. A test creates an
 * InProcessMachine, writes, then reads the result from the global machine or from a ScreenShot.
 * Rows count from 1 in ScreenShot, while machine.screen.cells counts from 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "platform/machine.h"
#include "support/test_machine.h"

TEST(WriteColoured, AttributeOfEachSequence) {
    const struct {
        const char* text;
        std::uint16_t attribute;  // after writing, starting from 4
        const char* shown;        // row 1 from column 1
    } cases[] = {
        {"\x1b[m", 15, " "},      {"\x1b[30m", 15, " "},  // black collects nothing
        {"\x1b[33m", 14, " "},    {"\x1b[43m", 526, " "},     {"\x1b[47m", 527, " "},
        {"\x1b[37;5m", 271, " "}, {"\x1b[31;4m", 0x404, " "}, {"\x1b[34;7m", 0x201, " "},
        {"\x1b[38m", 15, " "},    {"ab\x1b[33", 4, "ab "},     // ends inside a sequence: nothing more, attribute kept
        {"ab\x1b", 4, "ab "},     {"\x1b[2Jxyzm!", 15, "! "},  // anything else swallows text up to the next "m"
    };
    for (const auto& c : cases) {
        InProcessMachine m;
        set_text_attribute(4);
        write_coloured(c.text);
        EXPECT_EQ(machine.screen.attribute, c.attribute) << c.text + 1;
        // Compares just the columns given in shown, so the blank at the end counts: "ab " proves
        // that column 3 stayed empty after the cut-off sequence.
        EXPECT_EQ(m.screen().row(1).substr(0, std::string(c.shown).size()), c.shown) << c.text + 1;
    }
}

TEST(WriteColoured, CellsTakeTheAttributeInForceAndLineFeedStartsAtColumnOne) {
    InProcessMachine m;
    set_text_attribute(4);
    move_cursor(10, 3);
    // "a" keeps attribute 4, "b" gets 14 and "c" 15, in columns 10 to 12. The line feed goes to
    // column 1 of row 4, where "dあ" fills three columns because あ takes two. The bell rings
    // without using a cell.
    write_coloured("a\x1b[33mb\x1b[mc\ndあ\a");
    ScreenShot shot = m.screen();
    EXPECT_EQ(shot.text(10, 3, 3), "abc");
    EXPECT_EQ(shot.attribute_at(10, 3), 4);
    EXPECT_EQ(shot.attribute_at(11, 3), 14);
    EXPECT_EQ(shot.attribute_at(12, 3), 15);
    EXPECT_EQ(shot.text(1, 4, 3), "dあ");
    EXPECT_EQ(machine.screen.bells, 1u);
}

TEST(PutGraphic, OneCellOfTheHalfWidthCode) {
    InProcessMachine m;
    put_graphic(0x44);
    put_graphic(0x5E);
    // The stored code is 0x8600 plus the argument: 0x44 gives 0x8644 and 0x5E gives 0x865E. Two
    // single cells move the cursor from column 1 to 3.
    EXPECT_EQ(machine.screen.cells[0][0], (Cell{0x8644, 15, CellKind::single}));
    EXPECT_EQ(machine.screen.cells[0][1].code, 0x865E);
    EXPECT_EQ(cursor_column(), 3);
}
