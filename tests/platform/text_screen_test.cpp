/*
 * Feeds bytes to a text screen of 80 columns and 25 rows and checks the cursor and cells that
 * result. Output goes through screen_put_byte one byte at a time, so a double-byte character takes
 * shape across two calls, and a wide one fills a left and a right cell with the same code. The
 * tests also save and restore rectangles, where a wide character cut in half must turn into
 * blanks. Columns and rows count from 1 in the calls, but from 0 in the cell array.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/text_screen.h"

namespace {

std::unique_ptr<TextScreen> fresh_screen() {
    auto screen = std::make_unique<TextScreen>();
    screen_clear(*screen);
    return screen;
}

void put_bytes(TextScreen& screen, const std::string& bytes) {
    // The cast keeps bytes of 0x80 and up from turning negative where char is signed.
    for (char b : bytes) screen_put_byte(screen, static_cast<unsigned char>(b));
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A row as Shift-JIS bytes (each character once), and the attribute of a cell.
std::string screen_row_text(const TextScreen& screen, int row) {
    std::string text;
    if (row < 1 || row > screen.rows) return text;
    for (const Cell& cell : screen.cells[row - 1]) {
        // Both halves of a wide character hold its full code, so the right one is skipped or the
        // character would appear twice.
        if (cell.kind == CellKind::wide_right) continue;
        if (cell.code > 0xFF) text += static_cast<char>(cell.code >> 8);
        text += static_cast<char>(cell.code & 0xFF);
    }
    return text;
}

std::uint16_t screen_attribute_at(const TextScreen& screen, int column, int row) {
    return screen.cells[row - 1][column - 1].attribute;
}

}  // namespace

TEST(PutByte, CursorAndCellsByCase) {
    // Tab stops lie at 1, 9, 17 and so on up to 73, so a tab from 75 would reach 81 and wraps to
    // the next row. In the last two cases a backspace puts the cursor on one half of あ; x replaces
    // that half and the other becomes a blank.
    const struct {
        const char* what;
        int column, row;
        std::string bytes;
        int end_column, end_row;
        int check_row;
        std::string row_starts_with;
    } cases[] = {
        {"plain text", 1, 1, "AB", 3, 1, 1, "AB"},
        {"wrap after column 80", 80, 1, "X", 1, 2, 1, blanks(79) + "X"},
        {"wrap at the last row scrolls", 80, 25, "Z", 1, 25, 24, blanks(79) + "Z"},
        {"CR", 10, 3, "\r", 1, 3, 3, blanks(80)},
        {"LF keeps the column", 10, 3, "\n", 10, 4, 3, blanks(80)},
        {"LF at the last row scrolls", 5, 25, "Q\n", 6, 25, 24, "    Q"},
        {"BS", 5, 5, "\b", 4, 5, 5, blanks(80)},
        {"BS at column 1 stays", 1, 5, "\b", 1, 5, 5, blanks(80)},
        {"TAB from 1", 1, 1, "\t", 9, 1, 1, blanks(80)},
        {"TAB from a stop", 9, 1, "\t", 17, 1, 1, blanks(80)},
        {"TAB from between stops", 10, 1, "\tx", 18, 1, 1, blanks(16) + "x"},
        {"TAB past the last stop", 75, 1, "\t", 1, 2, 1, blanks(80)},
        {"BEL moves nothing", 7, 7, "\a", 7, 7, 7, blanks(80)},
        {"double-byte character", 1, 1, "あ", 3, 1, 1, "あ "},
        {"lead byte waits", 1, 1, "\x82", 1, 1, 1, blanks(80)},
        {"lead without a trail shows both", 1, 1,
         "\x82"
         "1",
         3, 1, 1,
         "\x82"
         "1 "},
        {"half-width graphic takes one cell", 1, 1, "\x86\x44", 2, 1, 1, "\x86\x44 "},
        {"0x86 with a high trail is wide", 1, 1, "\x86\xA0", 3, 1, 1, "\x86\xA0 "},
        {"wide at column 80 wraps first", 80, 1, "あ", 3, 2, 2, "あ "},
        {"over the right half", 1, 1, "あ\bx", 3, 1, 1, " x "},
        {"over the left half", 1, 1, "あ\b\bx", 2, 1, 1, "x  "},
    };
    for (const auto& c : cases) {
        auto screen = fresh_screen();
        screen_move_cursor(*screen, c.column, c.row);
        put_bytes(*screen, c.bytes);
        EXPECT_EQ(screen->cursor_column, c.end_column) << c.what;
        EXPECT_EQ(screen->cursor_row, c.end_row) << c.what;
        EXPECT_EQ(screen_row_text(*screen, c.check_row).substr(0, c.row_starts_with.size()), c.row_starts_with)
            << c.what;
    }
}

TEST(PutByte, CellKindsAttributesAndBells) {
    auto screen = fresh_screen();
    screen->attribute = 0x205;
    // a takes column 1, い columns 2 and 3, and the half-width 0x8646 column 4; the two BEL bytes
    // fill no cell and are only counted.
    put_bytes(*screen, "aい\x86\x46\a\a");
    const Cell* row = screen->cells[0];
    EXPECT_EQ(row[0], (Cell{'a', 0x205, CellKind::single}));
    EXPECT_EQ(row[1], (Cell{0x82A2, 0x205, CellKind::wide_left}));
    EXPECT_EQ(row[2], (Cell{0x82A2, 0x205, CellKind::wide_right}));
    EXPECT_EQ(row[3], (Cell{0x8646, 0x205, CellKind::single}));
    EXPECT_EQ(screen->bells, 2u);

    screen_move_cursor(*screen, 80, 1);  // the blank left at column 80 by a wrapped wide character
    put_bytes(*screen, "う");
    EXPECT_EQ(screen->cells[0][79].kind, CellKind::single);
    EXPECT_EQ(screen->cells[0][79].code, ' ');
    EXPECT_EQ(screen->cells[1][0].kind, CellKind::wide_left);
}

TEST(PutByte, ScrollMovesEveryRowUpAndBlanksTheLast) {
    auto screen = fresh_screen();
    for (int row = 1; row <= 25; ++row) {
        screen_move_cursor(*screen, 1, row);
        // Row 1 gets A and row 25 gets Y, so after one scroll row 1 must show B and row 24 must
        // show Y.
        put_bytes(*screen, std::string(1, static_cast<char>('A' + row - 1)));
    }
    screen_move_cursor(*screen, 3, 25);
    put_bytes(*screen, "\n");
    EXPECT_EQ(screen_row_text(*screen, 1).substr(0, 1), "B");
    EXPECT_EQ(screen_row_text(*screen, 24).substr(0, 1), "Y");
    EXPECT_EQ(screen_row_text(*screen, 25), blanks(80));
}

TEST(ScreenRect, SaveAndRestoreGiveTheCellsBack) {
    auto screen = fresh_screen();
    screen->attribute = 4;
    screen_move_cursor(*screen, 1, 2);
    put_bytes(*screen, "abあいう");
    // Three columns by two rows. In row 2 あ lies in columns 3 and 4 and い in 5 and 6, so the right
    // edge at column 5 cuts い in half.
    Cell saved[3 * 2];
    screen_save_rect(*screen, 3, 2, 5, 3, saved);
    screen_clear(*screen);
    put_bytes(*screen, "zzzzzz");
    screen_restore_rect(*screen, 3, 2, 5, 3, saved);
    EXPECT_EQ(screen_row_text(*screen, 2), "  あ" + blanks(76));
    EXPECT_EQ(screen_attribute_at(*screen, 3, 2), 4);
    // Column 5 held the left half of い without its right half: it comes back blank.
    EXPECT_EQ(screen->cells[1][4].kind, CellKind::single);
    EXPECT_EQ(screen->cells[1][4].code, ' ');
}

TEST(ScreenRect, RestoringOverHalfOfAWideCharacterBlanksTheOtherHalf) {
    auto screen = fresh_screen();
    Cell plain[2];
    screen_save_rect(*screen, 1, 1, 2, 1, plain);
    put_bytes(*screen, " あ");  // columns 2 and 3
    // Columns 1 and 2 are overwritten, which takes the left half of あ; its right half in column 3
    // must not stay behind alone.
    screen_restore_rect(*screen, 1, 1, 2, 1, plain);
    EXPECT_EQ(screen->cells[0][2].kind, CellKind::single);
    EXPECT_EQ(screen_row_text(*screen, 1), blanks(80));
}

TEST(ScreenEdit, ClearToLineEndAndMoveCursorBounds) {
    auto screen = fresh_screen();
    put_bytes(*screen, "abcdef");
    screen_move_cursor(*screen, 3, 1);
    screen_clear_to_line_end(*screen);
    EXPECT_EQ(screen_row_text(*screen, 1), "ab" + blanks(78));
    // Each move is one step outside the screen, at column 81, row 26 and column 0, and is ignored
    // as a whole: the cursor stays at column 3, row 1.
    screen_move_cursor(*screen, 81, 1);
    screen_move_cursor(*screen, 1, 26);
    screen_move_cursor(*screen, 0, 5);
    EXPECT_EQ(screen->cursor_column, 3);
    EXPECT_EQ(screen->cursor_row, 1);
}
