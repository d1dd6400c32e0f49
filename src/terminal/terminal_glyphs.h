// Characters of the text screen on a Unicode terminal. A cell code is one
// byte (ASCII, half-width katakana) or a Shift-JIS double-byte code; the
// half-width graphic codes (lead 0x85, or 0x86 with a trail below 0x9F) have
// no Unicode counterpart of their own: they are shown as the ASCII characters
// (0x85) and the box-drawing glyphs (0x86) they stand for.
#pragma once

#include <cstdint>
#include <string>

// The Unicode character shown for a cell code. A code without one gives
// '?', or the full-width '？' for a double-byte code so that it still fills
// two cells.
char32_t terminal_glyph(std::uint16_t code);

// Appends a character as UTF-8.
void append_utf8(std::string& out, char32_t c);

// Shift-JIS text as UTF-8 for the host's standard error: escape sequences
// and CR are left out, line feeds, tabs and the bell kept.
std::string terminal_text_utf8(const std::string& shift_jis);
