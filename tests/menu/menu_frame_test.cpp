// The fixed parts of the main screen, drawn directly on the in-process machine.
#include "common/colours.h"
#include "menu/menu_fixture.h"
#include "menu/title_bar_clock.h"
#include "platform/console_services.h"

namespace {

// The bit 0x200 marks reverse video and 15 is the normal attribute, so the value is 512 + 15 =
// 527. The highlighted letters below are built the same way: 526 is 512 + 14.
constexpr std::uint16_t reverse_white = 0x200 | 15;

// Fills the seven rows of the free space at 25 rows: the separator is row 16, row 24 stays blank
// and the key bar is row 25. Tests with another row count place their own marks.
void scribble_free_space() {
    for (int row = 17; row <= 23; ++row) {
        move_cursor(1, row);
        put_text("@@@@ old text @@@@");
    }
}

// One row with old text is enough for true, so expecting false demands that all seven rows were
// cleared.
bool free_space_has_scribble(const ScreenShot& shot) {
    for (int row = 17; row <= 23; ++row)
        if (shot.row(row).find("@@@@") != std::string::npos) return true;
    return false;
}

using FrameTest = MenuTest;

TEST_F(FrameTest, TitleBarIsReverseWhiteAcrossTheRowWithTheClock) {
    draw_title_bar();
    const ScreenShot shot = screen();
    // The full-width letter takes two columns, so the title is 14 wide. With 32 blanks the clock
    // starts at column 47; its 26 columns end at 72 and 8 blanks fill the row to 80.
    EXPECT_EQ(shot.row(1), "  ＶEMRO v1.90" + blanks(32) + "12月 5日(土)  午前 8時 3分" + blanks(8)) << shot.dump();
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(shot.attribute_at(column, 1), reverse_white) << column;
    EXPECT_EQ(shot.row(2), blanks(80));
}

// The clock counts twelve hours from 0 in each half of the day: hour 0 is 午前 0時, hour 12 is 午後 0時
// and hour 23 is 午後11時. One-digit numbers get a leading blank, so the field is 26 columns wide at
// each time.
TEST_F(FrameTest, ClockTexts) {
    const struct {
        int hour, minute, weekday;
        const char* text;
    } cases[] = {
        {0, 0, 6, "12月 5日(土)  午前 0時 0分"},   {12, 0, 6, "12月 5日(土)  午後 0時 0分"},
        {12, 5, 6, "12月 5日(土)  午後 0時 5分"},  {0, 30, 6, "12月 5日(土)  午前 0時30分"},
        {23, 59, 6, "12月 5日(土)  午後11時59分"},
    };
    for (const auto& c : cases) {
        // A new machine for each case, so no text of the case before can be left on the screen.
        start({1992, 12, 5, c.weekday, c.hour, c.minute, 0, 0});
        draw_clock(0);
        const ScreenShot shot = screen();
        EXPECT_EQ(shot.text(47, 1, 26), c.text) << c.hour << ":" << c.minute;
        EXPECT_EQ(shot.attribute_at(47, 1), reverse_white);
        // Column 72 is the last of the field (47 + 26 - 1); column 73 must stay untouched.
        EXPECT_EQ(shot.attribute_at(72, 1), reverse_white);
        EXPECT_EQ(shot.text(73, 1, 1), " ");
    }
    // A one-digit month is padded like the day, and weekday 0 is 日.
    start({1993, 1, 10, 0, 9, 0, 0, 0});
    draw_clock(0);
    EXPECT_EQ(screen().text(47, 1, 26), " 1月10日(日)  午前 9時 0分");
}

TEST_F(FrameTest, ClockOnlyOnChangeDrawsOncePerMinute) {
    draw_clock(0);
    // Overwrites the four columns of "12月" as a marker: if it is still there after a call, the
    // call drew nothing.
    move_cursor(47, 1);
    put_text("xxxx");
    draw_clock(1);  // the same minute: nothing drawn
    EXPECT_EQ(screen().text(47, 1, 4), "xxxx");
    draw_clock(0);  // always drawn
    EXPECT_EQ(screen().text(47, 1, 4), "12月");

    move_cursor(47, 1);
    put_text("xxxx");
    // From 08:03:09 to 08:04:09, so the minute differs from the one last drawn.
    advance_ms(60'000);
    draw_clock(1);  // a new minute
    EXPECT_EQ(screen().text(47, 1, 26), "12月 5日(土)  午前 8時 4分");
}

TEST_F(FrameTest, MidnightRefreshesTheFreeSpaceOnceAndOnlyInCalendarMode) {
    // In free-space mode 1, midnight changes nothing below the separator.
    start({1992, 12, 6, 0, 0, 0, 10, 0});
    // Settings go in after start(), which puts them back to their defaults.
    settings.free_space_mode = 1;
    scribble_free_space();
    draw_clock(0);
    EXPECT_TRUE(free_space_has_scribble(screen()));
    EXPECT_FALSE(clock_state.midnight_refreshed);

    start({1992, 12, 6, 0, 0, 0, 10, 0});
    settings.free_space_mode = 2;
    draw_separator(2);
    draw_function_key_bar();
    // Taken before the scribbling, to compare the rows that border the free space on both sides.
    const ScreenShot before = screen();
    scribble_free_space();
    draw_clock(0);
    ScreenShot shot = screen();
    EXPECT_FALSE(free_space_has_scribble(shot)) << shot.dump();
    // This flag is what holds the next calls back while the clock still shows 0:00.
    EXPECT_TRUE(clock_state.midnight_refreshed);
    EXPECT_EQ(shot.row(16), before.row(16));
    EXPECT_EQ(shot.row(25), before.row(25));

    // Later calls at 0:00 leave the free space alone.
    scribble_free_space();
    draw_clock(0);
    EXPECT_TRUE(free_space_has_scribble(screen()));

    // No refresh at 0:01 either, on a fresh run.
    start({1992, 12, 6, 0, 0, 1, 0, 0});
    settings.free_space_mode = 2;
    scribble_free_space();
    draw_clock(0);
    EXPECT_TRUE(free_space_has_scribble(screen()));
}

// Kinds 3 and 4 wipe the free space below the separator, while 0 to 2 leave it to whatever is
// shown there.
TEST_F(FrameTest, SeparatorMarksAndWhichKindsClearTheFreeSpace) {
    const struct {
        int kind;
        const char* mark;
        bool clears;
    } cases[] = {{0, "[*]", false}, {1, "[C]", false}, {2, "[S]", false}, {3, "[M]", true}, {4, "[R]", true}};
    for (const auto& c : cases) {
        start();
        scribble_free_space();
        // An arbitrary place, checked below: the separator must put the cursor back where it was.
        move_cursor(10, 5);
        draw_separator(c.kind);
        const ScreenShot shot = screen();
        // Each piece is two bytes but one column wide, so 76 pieces, the mark of three and one
        // more piece fill the 80 columns, with the mark at 77 to 79.
        EXPECT_EQ(shot.row(16), line_pieces(76) + c.mark + line_pieces(1)) << "kind " << c.kind;
        EXPECT_EQ(free_space_has_scribble(shot), !c.clears) << "kind " << c.kind;
        EXPECT_EQ(shot.cursor_column, 10);
        EXPECT_EQ(shot.cursor_row, 5);
    }
}

TEST_F(FrameTest, SeparatorFollowsTheRowCount) {
    // With 30 rows the separator moves to row 30 - 9 = 21, and the free space begins at row 22.
    start({1992, 12, 5, 6, 8, 3, 9, 0}, 30);
    draw_separator(0);
    move_cursor(1, 22);
    put_text("@@@@");
    clear_free_space();
    const ScreenShot shot = screen();
    EXPECT_EQ(shot.row(21), line_pieces(76) + "[*]" + line_pieces(1));
    EXPECT_EQ(shot.row(22), blanks(80));
}

TEST_F(FrameTest, FunctionKeyBarLabelsAndTheBlankEditorKeys) {
    move_cursor(20, 7);
    draw_function_key_bar();
    ScreenShot shot = screen();
    // f6 and f7 are blank while there is no editor template.
    const std::string without_editor = blanks(4) + " MODE " + blanks(1) + blanks(6) + blanks(1) + blanks(6) +
                                       blanks(1) + blanks(6) + blanks(1) + blanks(6) + blanks(4) + blanks(6) +
                                       blanks(1) + blanks(6) + blanks(1) + " SHELL" + blanks(1) + " KALN " + blanks(1) +
                                       " QUIT " + blanks(4);
    EXPECT_EQ(shot.row(25), without_editor);
    EXPECT_EQ(shot.cursor_column, 20);
    EXPECT_EQ(shot.cursor_row, 7);
    // The labels are six columns wide with one blank between them, hence steps of 7. Between f5
    // and f6 the gap is four blanks: 33 + 6 + 4 = 43.
    const int label_starts[] = {5, 12, 19, 26, 33, 43, 50, 57, 64, 71};
    for (int start_column : label_starts) {
        // The column in front of each label and the first and last column of the label are
        // checked, so a label one column too wide or out of place is noticed.
        EXPECT_EQ(shot.attribute_at(start_column - 1, 25), 15) << start_column;
        EXPECT_EQ(shot.attribute_at(start_column, 25), reverse_white) << start_column;
        EXPECT_EQ(shot.attribute_at(start_column + 5, 25), reverse_white) << start_column;
    }
    EXPECT_EQ(shot.attribute_at(77, 25), 15);

    // The bar reads its settings at each draw. With a template f6 and f7 get their labels, and
    // key_labels[4], counted from 0, is f5 at column 33.
    copy_text(systems.edit_template, "vi +$L $D\n");
    copy_text(systems.key_labels[4], "DATE  ");
    draw_function_key_bar();
    shot = screen();
    EXPECT_EQ(shot.text(33, 25, 6), "DATE  ");
    EXPECT_EQ(shot.text(43, 25, 6), " CONF ");
    EXPECT_EQ(shot.text(50, 25, 6), " EDIT ");
}

TEST_F(FrameTest, EntryMarkColoursOnlyTheLetter) {
    move_cursor(3, 3);
    write_coloured("\x1b[33mA\x1b[m:Alpha\n");
    // The row follows from the slot as slot / 2 + 3, two slots to a row: slot 0 is on row 3, and
    // slot 25 on 12 + 3 = 15. The last argument switches the highlight on or off.
    draw_entry_mark(0, 3, 1);
    ScreenShot shot = screen();
    EXPECT_EQ(shot.text(3, 3, 7), "A:Alpha");
    EXPECT_EQ(shot.attribute_at(3, 3), 526);
    EXPECT_EQ(shot.attribute_at(4, 3), 15);
    // Drawing a mark must leave the normal attribute set, or the text written next would take the
    // colour of the letter.
    EXPECT_EQ(shot.attribute, 15);

    draw_entry_mark(0, 3, 0);
    EXPECT_EQ(screen().attribute_at(3, 3), 14);

    draw_entry_mark(25, 38, 1);
    shot = screen();
    EXPECT_EQ(shot.text(38, 15, 1), "Z");
    EXPECT_EQ(shot.attribute_at(38, 15), 526);

    // A highlighted letter takes cursor_attribute and any other takes mark_attribute, so the two
    // can have unrelated colours.
    settings.cursor_attribute = colour_attribute(41);
    settings.mark_attribute = colour_attribute(32);
    draw_entry_mark(7, 38, 1);
    draw_entry_mark(6, 3, 0);
    EXPECT_EQ(screen().attribute_at(38, 6), 516);
    EXPECT_EQ(screen().attribute_at(3, 6), 2);
}

TEST_F(FrameTest, HighlightShowsTheDescriptionInModeOne) {
    copy_text(systems.entries[3].description, "First line of D.\nSecond line.\n");
    copy_text(systems.entries[4].description, "E only.\n");

    draw_entry_mark(3, 38, 1);  // mode 0: nothing in the free space
    EXPECT_EQ(screen().row(17), blanks(80));

    settings.free_space_mode = 1;
    // The old text makes sure that the description clears the whole free space and does not just
    // write over its first rows.
    scribble_free_space();
    draw_entry_mark(3, 38, 1);
    ScreenShot shot = screen();
    EXPECT_EQ(shot.row(17), "First line of D." + blanks(64));
    EXPECT_EQ(shot.row(18), "Second line." + blanks(68));
    EXPECT_FALSE(free_space_has_scribble(shot));
    // The cursor ends on the highlighted letter: slot 3 is at column 38, row 3 / 2 + 3 = 4.
    EXPECT_EQ(shot.cursor_column, 38);
    EXPECT_EQ(shot.cursor_row, 4);

    draw_entry_mark(3, 38, 0);  // un-highlighting leaves the description
    EXPECT_EQ(screen().row(17), "First line of D." + blanks(64));

    // This description has one line, so a blank row 18 shows that the second line of the one
    // before was removed.
    draw_entry_mark(4, 3, 1);
    shot = screen();
    EXPECT_EQ(shot.row(17), "E only." + blanks(73));
    EXPECT_EQ(shot.row(18), blanks(80));
}

TEST_F(FrameTest, LongDescriptionStaysInTheFreeSpace) {
    settings.free_space_mode = 1;
    std::string text;
    for (int line = 1; line <= 10; ++line) text += "line " + std::to_string(line) + "\n";
    copy_text(systems.entries[0].description, text.c_str());
    draw_separator(1);
    draw_function_key_bar();
    const ScreenShot before = screen();
    draw_entry_mark(0, 3, 1);
    const ScreenShot shot = screen();
    EXPECT_EQ(shot.row(17), "line 1" + blanks(74));
    EXPECT_EQ(shot.row(23), "line 7" + blanks(74));
    EXPECT_EQ(shot.row(24), blanks(80));
    EXPECT_EQ(shot.row(16), before.row(16));
    EXPECT_EQ(shot.row(25), before.row(25));
}

}  // namespace
