/*
 * Checks that popup windows draw their frame, leave the rest of the screen alone and give the
 * background back. A test fills the screen with a letter pattern, takes a ScreenShot, calls
 * popup_window to open, shake or close, and compares later shots with the first. Opening saves the
 * background that a shake and the close draw from, so the tests open a window before either of
 * them. Characters written over the background in between show which cells are really restored.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "platform/machine.h"
#include "support/script_player.h"
#include "support/test_machine.h"

namespace {

// Every cell different from its neighbours, so a moved or lost cell shows.
void fill_background() {
    // The letter depends on column + row: (1,1) holds "C", and both (2,1) and (1,2) hold "D". A
    // shift by one or two cells therefore changes what a cell shows, while a shift by 26 would
    // not.
    for (int row = 1; row <= 25; ++row) {
        move_cursor(1, row);
        for (int column = 1; column <= 80; ++column) put_char(static_cast<unsigned char>('A' + (column + row) % 26));
    }
    move_cursor(1, 1);
}

// Compares the text of a rectangle whose four edges are included. Attributes are not compared.
bool same_cells(const ScreenShot& a, const ScreenShot& b, int left, int top, int right, int bottom) {
    for (int row = top; row <= bottom; ++row)
        if (a.text(left, row, right - left + 1) != b.text(left, row, right - left + 1)) return false;
    return true;
}

// Turns a position counted from 1 into an index into the row-by-row cell list: column 26, row 10
// gives 9 * 80 + 25 = 745.
std::uint16_t code_at(const ScreenShot& shot, int column, int row) {
    return shot.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)].code;
}

}  // namespace

TEST(PopupWindow, OpenDrawsTheFrameAndCloseRestoresTheWholeBackground) {
    // Each window spans columns 26 to 54. The kinds differ in their rows: 10, 9 and 5 rows high
    // with the frame.
    const struct {
        int kind, top, bottom;
    } kinds[] = {{popup_large, 7, 16}, {popup_medium, 7, 15}, {popup_small, 10, 14}};
    for (const auto& k : kinds) {
        InProcessMachine m;
        fill_background();
        const ScreenShot before = m.screen();
        // Set after the background is drawn, so that 0x205 in the frame and the inner cells can
        // only come from opening the window.
        set_text_attribute(0x205);
        popup_window(k.kind);
        const ScreenShot open = m.screen();

        EXPECT_EQ(code_at(open, 26, k.top), 0x8652) << k.kind;
        EXPECT_EQ(code_at(open, 54, k.top), 0x8656) << k.kind;
        EXPECT_EQ(code_at(open, 26, k.bottom), 0x865A) << k.kind;
        EXPECT_EQ(code_at(open, 54, k.bottom), 0x865E) << k.kind;
        EXPECT_EQ(code_at(open, 40, k.top), 0x8644) << k.kind;
        EXPECT_EQ(code_at(open, 27, k.bottom), 0x8644) << k.kind;
        EXPECT_EQ(code_at(open, 26, k.top + 1), 0x8646) << k.kind;
        EXPECT_EQ(code_at(open, 54, k.bottom - 1), 0x8646) << k.kind;
        EXPECT_EQ(open.attribute_at(54, k.bottom), 0x205) << k.kind;
        for (int row = k.top + 1; row < k.bottom; ++row) {
            // The inside runs from column 27 to 53, which is 27 blanks between the frame's sides.
            EXPECT_EQ(open.text(27, row, 27), std::string(27, ' ')) << k.kind << " row " << row;
            EXPECT_EQ(open.attribute_at(40, row), 0x205) << k.kind << " row " << row;
        }
        // Four strips, left, right, above and below, together cover everything outside the frame.
        EXPECT_TRUE(same_cells(open, before, 1, 1, 25, 25)) << k.kind;
        EXPECT_TRUE(same_cells(open, before, 55, 1, 80, 25)) << k.kind;
        EXPECT_TRUE(same_cells(open, before, 1, 1, 80, k.top - 1)) << k.kind;
        EXPECT_TRUE(same_cells(open, before, 1, k.bottom + 1, 80, 25)) << k.kind;

        move_cursor(24, 6);  // inside the saved area but outside every window
        put_char('#');
        move_cursor(23, 6);  // outside the saved area
        put_char('$');
        popup_window(popup_close);
        const ScreenShot closed = m.screen();
        // Column 23 keeps its "$" and column 24 has its letter back in place of "#", which fixes
        // the left edge of the saved area.
        EXPECT_EQ(closed.text(23, 6, 2), "$" + before.text(24, 6, 1)) << k.kind;
        EXPECT_TRUE(same_cells(closed, before, 24, 1, 80, 25)) << k.kind << "\n" << closed.dump();
    }
}

TEST(PopupWindow, ShakeMovesOnlyTheWindowRowsAndPutsTheBackgroundBack) {
    InProcessMachine m;
    fill_background();
    const ScreenShot before = m.screen();
    popup_window(popup_small);
    move_cursor(30, 12);
    write_coloured("NO");
    const ScreenShot open = m.screen();
    move_cursor(30, 7);  // over the background rows: the shake puts them back
    put_char('#');

    std::map<std::string, ScreenShot> during;
    // The snapshot lambda captures nothing and reaches the local map through this static pointer.
    static std::map<std::string, ScreenShot>* sink;
    sink = &during;
    script_player.on_snapshot = [](const std::string& name) { (*sink)[name] = take_screen_shot(); };
    // The script plays while popup_window waits. Snapshots fall at 35, 105, 175, 245, 315 and 385
    // ms, one for each expected position of the window.
    m.keys({wait_ms(35), snap("0"), wait_ms(70), snap("1"), wait_ms(70), snap("2"), wait_ms(70), snap("3"), wait_ms(70),
            snap("4"), wait_ms(70), snap("5")});
    popup_window(popup_shake);
    // The hook is cleared before the map it writes to goes out of scope.
    script_player.on_snapshot = nullptr;

    // Columns relative to the resting place: the left corner is seen at 28, 24, 28, 24, 28 and
    // finally 26.
    const int offsets[] = {2, -2, 2, -2, 2, 0};
    // Stops here if a snapshot is missing, since the lookup below would otherwise add an empty
    // shot.
    ASSERT_EQ(during.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const ScreenShot& shot = during[std::to_string(i)];
        EXPECT_EQ(code_at(shot, 26 + offsets[i], 10), 0x8652) << i;
        EXPECT_EQ(shot.text(30 + offsets[i], 12, 2), "NO") << i;
        // Rows 6 to 9 include the "#" written at row 7, so this also shows that it is gone by the
        // first snapshot.
        EXPECT_TRUE(same_cells(shot, before, 1, 6, 80, 9)) << i;
        EXPECT_TRUE(same_cells(shot, before, 1, 15, 80, 17)) << i;
    }

    const ScreenShot after = m.screen();
    EXPECT_TRUE(same_cells(after, open, 1, 10, 80, 14)) << after.dump();
    EXPECT_TRUE(same_cells(after, before, 1, 1, 80, 9)) << after.dump();
    EXPECT_TRUE(same_cells(after, before, 1, 15, 80, 25)) << after.dump();

    popup_window(popup_close);
    EXPECT_TRUE(same_cells(m.screen(), before, 1, 1, 80, 25));
}
