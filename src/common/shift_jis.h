// Shift-JIS text: the lead-byte test, character-wise search and upper-casing
// that keep double-byte characters whole. The second byte of a double-byte
// character may be a backslash (0x5C) or a letter, so scans for such characters
// must step over it.
#pragma once

#include <cstring>

// True for the first byte of a Shift-JIS double-byte code.
inline bool is_lead_byte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True for a byte that can follow a lead byte: 0x40 to 0x7E or 0x80 to 0xFC.
inline bool is_trail_byte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// "a" to "z" as "A" to "Z"; every other byte unchanged.
inline char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The character after the one at text: two bytes on for a lead byte with a
// second byte (0x40 to 0x7E or 0x80 to 0xFC), one otherwise, so that a lead
// byte before "/", a blank or the end stands alone and never swallows it.
inline const char* next_character(const char* text) {
    const bool pair =
        is_lead_byte(static_cast<unsigned char>(text[0])) && is_trail_byte(static_cast<unsigned char>(text[1]));
    return text + (pair ? 2 : 1);
}

// The first character of text that is one of the single-byte characters of
// set (never the second byte of a double-byte one); nullptr when none.
inline const char* find_character(const char* text, const char* set) {
    for (; *text != '\0'; text = next_character(text))
        if (std::strchr(set, *text)) return text;
    return nullptr;
}

// The last such character; nullptr when none.
inline const char* find_last_character(const char* text, const char* set) {
    const char* last = nullptr;
    for (; *text != '\0'; text = next_character(text))
        if (std::strchr(set, *text)) last = text;
    return last;
}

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
