// Shift-JIS text: the lead-byte test and upper-casing that keeps double-byte
// characters whole.
#pragma once

// True for the first byte of a Shift-JIS double-byte code.
inline bool is_lead_byte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// "a" to "z" as "A" to "Z"; every other byte unchanged.
inline char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper-cases "a" to "z" in place. A lead byte and the byte after it are one
// character and pass unchanged, so a trail byte in the range of "a" to "z"
// keeps its character; a lead byte at the very end passes alone.
inline void upper_case_text(char* text) {
    for (; *text != '\0'; ++text) {
        if (is_lead_byte(static_cast<unsigned char>(*text))) {
            if (text[1] == '\0') return;
            ++text;
        } else {
            *text = upper_ascii(*text);
        }
    }
}
