// The host key map: the bytes a terminal sends for its keys become PC-98 key
// values (scan code << 8 | character code). F1-F10 are f1-f10, Insert is
// INS, F12 and End are HELP, the arrows are the cursor keys, ESC with a digit
// right behind it (Alt with a digit) is that digit with SHIFT held. ESC with
// any other byte behind it is ESC, then that key. A byte or a sequence that
// stands for no PC-98 key (NUL from Ctrl-Space, text outside ASCII, Home,
// Page Up, unknown sequences) is dropped whole.
//
// The decoder is pure: the bridge feeds it what it reads and tells it when
// nothing more came within the escape delay.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/machine.h"

struct KeyDecoder {
    unsigned char held[32] = {};  // the start of a sequence the bytes so far ended inside
    int held_length = 0;
};

// Decodes the bytes held and then these; appends each key. A sequence that
// the bytes end inside is held for the next call.
void decode_keys(KeyDecoder& decoder, const unsigned char* bytes, std::size_t length, std::vector<KeyEvent>& keys);

// Nothing more came within the escape delay: what is held is taken as typed
// (a lone ESC is ESC; the unfinished rest of a sequence, its own keys).
void decode_keys_timed_out(KeyDecoder& decoder, std::vector<KeyEvent>& keys);
