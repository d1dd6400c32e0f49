/*
 * Runs a table of terminal keys through terminal_key_value and checks whether each is kept and, if
 * so, which 16-bit value and shift state it yields.
 */
#include <gtest/gtest.h>

#include <ncursesw/curses.h>

#include "platform/terminal_keys.h"

namespace {

struct KeyCase {
    const char* name;
    // The code comes first, then a flag set for the curses KEY_ codes, which keeps them apart from
    // plain characters, then a flag set for Alt.
    HostKey key;
    bool kept;
    std::uint16_t value;
    bool shift;
};

TEST(TerminalKeys, HostKeysGiveThePc98KeyValues) {
    // F1 to F10 step by 0x100, so F5 is 0x6200 + 4 * 0x100 = 0x6600. Different host keys may share
    // a value, as LF, CR and keypad Enter do. Alt sets shift with the digits here, but not with
    // the letter x.
    const KeyCase cases[] = {
        {"F1", {KEY_F(1), true, false}, true, 0x6200, false},
        {"F5", {KEY_F(5), true, false}, true, 0x6600, false},
        {"F10", {KEY_F(10), true, false}, true, 0x6B00, false},
        {"Insert", {KEY_IC, true, false}, true, 0x3800, false},
        {"F12", {KEY_F(12), true, false}, true, 0x3F00, false},
        {"End", {KEY_END, true, false}, true, 0x3F00, false},
        {"up", {KEY_UP, true, false}, true, 0x3A0B, false},
        {"left", {KEY_LEFT, true, false}, true, 0x3B08, false},
        {"right", {KEY_RIGHT, true, false}, true, 0x3C0C, false},
        {"down", {KEY_DOWN, true, false}, true, 0x3D0A, false},
        {"Esc", {27, false, false}, true, 27, false},
        {"Backspace key", {KEY_BACKSPACE, true, false}, true, 0x0E08, false},
        {"DEL as backspace", {127, false, false}, true, 0x0E08, false},
        {"Ctrl-H", {8, false, false}, true, 0x0E08, false},
        {"Enter LF", {10, false, false}, true, 0x1C0D, false},
        {"Enter CR", {13, false, false}, true, 0x1C0D, false},
        {"keypad Enter", {KEY_ENTER, true, false}, true, 0x1C0D, false},
        {"Tab", {9, false, false}, true, 0x0F09, false},
        {"letter", {'b', false, false}, true, 'b', false},
        {"capital", {'Q', false, false}, true, 'Q', false},
        {"Ctrl-C", {3, false, false}, true, 3, false},
        {"Alt-3", {'3', false, true}, true, '3', true},
        {"Alt-0", {'0', false, true}, true, '0', true},
        {"Alt with a letter", {'x', false, true}, true, 'x', false},
        {"digit", {'7', false, false}, true, '7', false},
        {"non-ASCII", {0x3042, false, false}, false, 0, false},
        {"Home", {KEY_HOME, true, false}, false, 0, false},
        {"F11", {KEY_F(11), true, false}, false, 0, false},
        {"resize", {KEY_RESIZE, true, false}, false, 0, false},
    };
    for (const KeyCase& c : cases) {
        KeyEvent event;
        EXPECT_EQ(terminal_key_value(c.key, event), c.kept) << c.name;
        // For a key that is not kept the event has no defined content to compare, so the zeros in
        // those rows are mere fillers.
        if (!c.kept) continue;
        EXPECT_EQ(event.value, c.value) << c.name;
        EXPECT_EQ(event.shift, c.shift) << c.name;
    }
}

}  // namespace
