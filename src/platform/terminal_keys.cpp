/*
 * Turns one key read from the terminal into a 16-bit key value, by one switch for library key
 * codes and another for characters; a key that neither knows is refused, and the caller's event is
 * then left untouched.
 */
#include "platform/terminal_keys.h"

#include <ncursesw/curses.h>

namespace {

// The character must fit in 8 bits, or it would run into the scan code: 0x3A and 0x0B give 0x3A0B.
constexpr std::uint16_t value_of(int scan, int character) {
    return static_cast<std::uint16_t>(scan << 8 | character);
}

// Keys the terminal library reports as key codes.
bool key_code_value(int code, std::uint16_t& value) {
    // The library numbers its function keys consecutively, so the offset from F1 picks the scan
    // code: F10 gives 0x62 + 9 = 0x6B, value 0x6B00.
    if (code >= KEY_F(1) && code <= KEY_F(10)) {
        value = value_of(0x62 + code - KEY_F(1), 0);
        return true;
    }
    switch (code) {
        case KEY_IC: value = value_of(0x38, 0); return true;
        case KEY_F(12):
        case KEY_END: value = value_of(0x3F, 0); return true;
        case KEY_UP: value = value_of(0x3A, 0x0B); return true;
        case KEY_LEFT: value = value_of(0x3B, 0x08); return true;
        case KEY_RIGHT: value = value_of(0x3C, 0x0C); return true;
        case KEY_DOWN: value = value_of(0x3D, 0x0A); return true;
        case KEY_BACKSPACE: value = value_of(0x0E, 0x08); return true;
        case KEY_ENTER: value = value_of(0x1C, 13); return true;
        case KEY_DC: value = value_of(0x39, 0x7F); return true;
        default: return false;
    }
}

// Keys that arrive as characters.
bool character_value(int c, std::uint16_t& value) {
    switch (c) {
        case 8:
        case 127: value = value_of(0x0E, 0x08); return true;
        case 10:
        case 13: value = value_of(0x1C, 13); return true;
        case 9: value = value_of(0x0F, 9); return true;
        case 27: value = 27; return true;
        default:
            // Control characters without a case above pass with scan code 0: Ctrl-C arrives as 3
            // and stays 3.
            if (c < 0 || c > 0x7E) return false;  // non-ASCII input has no key here
            value = static_cast<std::uint16_t>(c);
            return true;
    }
}

}  // namespace

bool terminal_key_value(HostKey key, KeyEvent& event) {
    std::uint16_t value = 0;
    if (!(key.is_code ? key_code_value(key.value, value) : character_value(key.value, value))) return false;
    event.value = value;
    // Alt counts for digits only: Alt with 5 is '5' with shift set, Alt with a is a plain 'a'.
    event.shift = key.alt && !key.is_code && key.value >= '0' && key.value <= '9';
    return true;
}
