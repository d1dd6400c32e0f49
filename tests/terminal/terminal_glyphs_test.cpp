#include <gtest/gtest.h>

#include "terminal/terminal_glyphs.h"

namespace {

TEST(TerminalGlyphs, CellCodesShowTheirCharacters) {
    const struct {
        std::uint16_t code;
        char32_t glyph;
    } cases[] = {
        {'A', U'A'},     {' ', U' '},     {0xB1, U'ｱ'},    {0x82A0, U'あ'}, {0x8341, U'ア'}, {0x8260, U'Ａ'},
        {0x8B4E, U'起'}, {0x93FA, U'日'}, {0x8140, U'　'}, {0x8643, U'─'},  {0x8644, U'─'},  {0x8646, U'│'},
        {0x8652, U'┌'},  {0x8656, U'┐'},  {0x865A, U'└'},  {0x865E, U'┘'},  {0x8540, U'!'},  {0x8560, U'A'},
        {0x859E, U'~'},  {0x0001, U'?'},  {0x82FF, U'？'},  // no character: narrow and wide stand-ins
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(terminal_glyph(c.code)), static_cast<std::uint32_t>(c.glyph))
            << std::hex << c.code;
}

// The bell stays: the usage text begins with one.
TEST(TerminalGlyphs, StandardErrorTextBecomesCleanUtf8) {
    // The three complete escape sequences, the CR and the unfinished ESC at the end must all go,
    // while the bell, the LF and the tab stay and the Shift-JIS pairs become UTF-8.
    const std::string shift_jis = "\x1b[>5l\x1b[31m\x8e\x67\x82\xa2\x95\xfb\x1b[m: VEMRO /X\a\r\n\tend\x1b";
    EXPECT_EQ(terminal_text_utf8(shift_jis), reinterpret_cast<const char*>(u8"使い方: VEMRO /X\a\n\tend"));
}

}  // namespace
