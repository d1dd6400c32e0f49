// The host key map: a key as the terminal library reports it becomes a PC-98
// key value (scan code << 8 | character code). Function keys F1-F10 are
// f1-f10, Insert is INS, F12 and End are HELP, the arrows are the cursor
// keys, Alt with a digit is that digit with SHIFT held; other keys give their
// character code.
#pragma once

#include "platform/machine.h"

// A key from the terminal: a character, or a key code of the terminal
// library (is_code); alt when it came right behind an escape.
struct HostKey {
    int value = 0;
    bool is_code = false;
    bool alt = false;
};

// The PC-98 key for a host key; false when the key has none and is dropped.
bool terminal_key_value(HostKey key, KeyEvent& event);
