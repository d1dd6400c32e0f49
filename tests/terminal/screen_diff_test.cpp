/*
 * Checks which runs of bytes and which cursor bring a terminal from the screen it shows to the
 * screen wanted. A TextScreen is written and taken into a ShownScreen as what the terminal shows;
 * then the same TextScreen is changed and screen_diff compares the two. The order matters, since
 * only what changes after shown_screen_take can come out as a run. Text is Shift-JIS, so bytes and
 * columns are counted apart: a two-byte character fills two columns or, as a half-width graphic,
 * one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "terminal/screen_diff.h"

namespace {

// Column and row count from 1. The bytes go in one at a time, as program output would, so pairing
// lead and trail bytes and wrapping at column 80 are the screen's own work. The screen's attribute
// is left at normal, whatever this write used.
void put_at(TextScreen& screen, int column, int row, const std::string& bytes,
            std::uint16_t attribute = normal_attribute) {
    screen_move_cursor(screen, column, row);
    screen.attribute = attribute;
    for (char byte : bytes) screen_put_byte(screen, static_cast<unsigned char>(byte));
    screen.attribute = normal_attribute;
}

// Gives runs as text, so that a mismatch prints both sides in full: "B" at row 1, column 2 with
// attribute 2 becomes {1,2,42,2}. No runs give an empty string.
std::string runs_text(const std::vector<DrawRun>& runs) {
    std::string text;
    for (const DrawRun& run : runs) {
        text += "{" + std::to_string(run.row) + "," + std::to_string(run.column) + ",";
        // Unsigned, because a byte such as 0x82 in a signed char would be negative and so would
        // the index made from it.
        for (unsigned char byte : run.bytes) {
            text += "0123456789ABCDEF"[byte >> 4];
            text += "0123456789ABCDEF"[byte & 0xF];
        }
        text += "," + std::to_string(run.attribute) + "}";
    }
    return text;
}

constexpr std::uint16_t reverse = 0x200 | normal_attribute;

}  // namespace

// Each case: what the terminal shows (written on a cleared screen, the cursor
// then at 1,1 and shown), the change that gives the screen wanted, the cursor
// wanted, and the runs and cursor of the diff.
TEST(ScreenDiff, RunsAndCursorByCase) {
    const struct {
        const char* what;
        void (*show)(TextScreen&);
        void (*change)(TextScreen&);
        int cursor_column, cursor_row;
        bool cursor_visible;
        // A run never starts or ends inside a double-byte character. Overwriting one half blanks
        // the other, so "A" on the left half at column 10 is drawn as "A " and takes both columns.
        // The cells array counts from 0: cells[0][10] is column 11, the trail of the character at
        // column 10, and the run that redraws it carries the lead cell's attribute.
        std::vector<DrawRun> runs;
        bool cursor_changed;
    } cases[] = {
        {"nothing changed", [](TextScreen& s) { put_at(s, 1, 1, "ABC"); }, [](TextScreen&) {}, 1, 1, true, {}, false},
        {"a cell that changes back to what is shown",
         [](TextScreen& s) { put_at(s, 1, 1, "ABC"); },
         [](TextScreen& s) {
             // The diff compares cells, not writes: column 2 holds "B" again at the end, so the
             // "X" in between leaves no run.
             put_at(s, 2, 1, "X");
             put_at(s, 2, 1, "B");
         },
         1,
         1,
         true,
         {},
         false},
        {"an attribute-only change",
         [](TextScreen& s) { put_at(s, 1, 1, "ABC"); },
         [](TextScreen& s) { put_at(s, 2, 1, "B", reverse); },
         1,
         1,
         true,
         {{1, 2, "B", reverse}},
         false},
        {"a half-width graphic takes one column",
         [](TextScreen& s) { put_at(s, 1, 1, "ABCD"); },
         [](TextScreen& s) { put_at(s, 2, 1, "\x86\x43Z"); },
         1,
         1,
         true,
         {{1, 2, "\x86\x43Z", normal_attribute}},
         false},
        {"a double-byte character at column 80 wraps whole",
         [](TextScreen& s) { put_at(s, 80, 1, "x"); },
         [](TextScreen& s) { put_at(s, 80, 1, "\x82\xa0"); },
         1,
         1,
         true,
         {{1, 80, " ", normal_attribute}, {2, 1, "\x82\xa0", normal_attribute}},
         false},
        {"a change in the trail cell only draws the whole character",
         [](TextScreen& s) { put_at(s, 10, 1, "\x82\xa0"); },
         [](TextScreen& s) { s.cells[0][10].attribute = reverse; },
         1,
         1,
         true,
         {{1, 10, "\x82\xa0", normal_attribute}},
         false},
        {"a double-byte character overwritten in its left half",
         [](TextScreen& s) { put_at(s, 10, 1, "\x82\xa0"); },
         [](TextScreen& s) { put_at(s, 10, 1, "A"); },
         1,
         1,
         true,
         {{1, 10, "A ", normal_attribute}},
         false},
        {"a double-byte character written over the right half of another",
         [](TextScreen& s) { put_at(s, 10, 1, "\x82\xa0"); },
         [](TextScreen& s) { put_at(s, 11, 1, "\x82\xa2"); },
         1,
         1,
         true,
         {{1, 10, " \x82\xa2", normal_attribute}},
         false},
        {"a whole row",
         [](TextScreen&) {},
         [](TextScreen& s) { put_at(s, 1, 3, std::string(80, 'x')); },
         1,
         1,
         true,
         {{3, 1, std::string(80, 'x'), normal_attribute}},
         false},
        {"runs end at an unchanged cell and at another attribute",
         [](TextScreen& s) { put_at(s, 1, 1, "ABCDE"); },
         [](TextScreen& s) {
             // Columns 2 and 3 touch but differ in attribute, so they are two runs. Columns 3 and
             // 5 share attribute 4, but the unchanged "D" at column 4 parts them.
             put_at(s, 2, 1, "b", 2);
             put_at(s, 3, 1, "c", 4);
             put_at(s, 5, 1, "e", 4);
         },
         1,
         1,
         true,
         {{1, 2, "b", 2}, {1, 3, "c", 4}, {1, 5, "e", 4}},
         false},
        {"a lone lead byte shows as '?'",
         [](TextScreen&) {},
         [](TextScreen& s) { put_at(s, 1, 1, "\x81 "); },
         1,
         1,
         true,
         {{1, 1, "?", normal_attribute}},
         false},
        {"the cursor moves", [](TextScreen&) {}, [](TextScreen&) {}, 5, 7, true, {}, true},
        {"the cursor hides", [](TextScreen&) {}, [](TextScreen&) {}, 1, 1, false, {}, true},
    };
    // Both screens serve all the cases, so each case has to clear the one and take the other anew
    // before its change.
    auto shown = std::make_unique<ShownScreen>();
    auto wanted = std::make_unique<TextScreen>();
    for (const auto& c : cases) {
        screen_clear(*wanted);
        c.show(*wanted);
        screen_move_cursor(*wanted, 1, 1);
        // From here on the terminal counts as showing this screen with the cursor at 1,1; what
        // c.show wrote is no longer a difference.
        shown_screen_take(*shown, *wanted, DrawCursor{1, 1, true});
        c.change(*wanted);
        // Writing the change moved the cursor. Without this step the cases that expect an
        // unchanged cursor at 1,1 would report a move.
        screen_move_cursor(*wanted, c.cursor_column, c.cursor_row);

        const ScreenDiff diff = screen_diff(*shown, *wanted, c.cursor_visible);
        EXPECT_EQ(runs_text(diff.runs), runs_text(c.runs)) << c.what;
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(diff.cursor, (DrawCursor{c.cursor_column, c.cursor_row, c.cursor_visible})) << c.what;
        EXPECT_EQ(diff.cursor_changed, c.cursor_changed) << c.what;
    }
}

// With nothing known of the terminal every row is drawn whole; once that is
// taken as shown, the same screen needs nothing.
TEST(ScreenDiff, AnUnknownTerminalGetsEveryRowThenNothing) {
    // A ShownScreen that has taken no screen yet stands for a terminal of unknown content.
    auto shown = std::make_unique<ShownScreen>();
    auto wanted = std::make_unique<TextScreen>();
    screen_clear(*wanted);
    wanted->rows = 30;
    // The last byte leaves the cursor at column 2 of row 6, which is the cursor the first diff has
    // to give.
    put_at(*wanted, 79, 5, "\x82\xa0\x86\x43");  // a double-byte character at 79-80, a graphic at 1 of row 6

    const ScreenDiff first = screen_diff(*shown, *wanted, true);
    // Stops the test on a wrong count, as the loop below indexes 30 runs.
    ASSERT_EQ(first.runs.size(), 30u);
    for (int r = 0; r < 30; ++r) {
        const DrawRun& run = first.runs[static_cast<std::size_t>(r)];
        EXPECT_EQ(run.row, r + 1);
        EXPECT_EQ(run.column, 1);
        int columns = 0;
        std::uint16_t code = 0;
        // run_next_character moves i past the character it reads, so the loop has no step of its
        // own. Bytes cannot be counted instead: row 6 holds a two-byte graphic in one column and
        // 79 blanks, 81 bytes for 80 columns.
        for (std::size_t i = 0; i < run.bytes.size();) columns += run_next_character(run.bytes, i, code);
        EXPECT_EQ(columns, screen_columns) << "row " << r + 1;
    }
    // 78 blanks and one double-byte character fill the 80 columns; the graphic that follows starts
    // the next row's run.
    EXPECT_EQ(first.runs[4].bytes, std::string(78, ' ') + "\x82\xa0");
    EXPECT_EQ(first.runs[5].bytes.substr(0, 3), "\x86\x43 ");
    EXPECT_TRUE(first.cursor_changed);
    EXPECT_EQ(first.cursor, (DrawCursor{2, 6, true}));

    // Takes the cursor from the diff itself, as a caller would after drawing it, so the second
    // diff must find neither runs nor a cursor move.
    shown_screen_take(*shown, *wanted, first.cursor);
    const ScreenDiff second = screen_diff(*shown, *wanted, true);
    EXPECT_TRUE(second.runs.empty()) << runs_text(second.runs);
    EXPECT_FALSE(second.cursor_changed);
}

TEST(ScreenDiff, RunCharactersAndTheirColumns) {
    // The number of bytes does not give the width: 0x82A0 and 0x8643 are two bytes each, but the
    // first takes two columns and the second one.
    const struct {
        std::string bytes;
        std::uint16_t code;
        int columns;
    } cases[] = {
        {"A", 'A', 1},           {"\xb1", 0xB1, 1},  // half-width katakana
        {"\x82\xa0", 0x82A0, 2},                     // a double-byte character
        {"\x86\x43", 0x8643, 1},                     // a half-width graphic
        {"\x85\x40", 0x8540, 1},
    };
    for (const auto& c : cases) {
        std::size_t i = 0;
        std::uint16_t code = 0;
        EXPECT_EQ(run_next_character(c.bytes, i, code), c.columns) << c.bytes;
        EXPECT_EQ(code, c.code) << c.bytes;
        // The index must end just past the character, or a loop over a run would read a trail byte
        // as a character of its own.
        EXPECT_EQ(i, c.bytes.size()) << c.bytes;
    }
}
