// Upper-casing keeps Shift-JIS double-byte characters whole wherever the
// program upper-cases: "@" lines, the separator's "@" line, @LOAD names and
// option values from the command line and the option block. ASCII text is
// upper-cased byte for byte as always.
#include <gtest/gtest.h>

#include <string>

#include "bootswitch/switch_setup.h"
#include "common/shift_jis.h"
#include "deffile/pass_fixture.h"

namespace {

std::string upper(std::string text) {
    upper_case_text(text.data());
    return text;
}

// Texts without blanks, so that an option block keeps them whole. The trail
// bytes of テ, ト and ヂ are "e", "g" and "a".
const struct {
    std::string text, upper;
} texts[] = {
    {"テスト", "テスト"},
    {"echo", "ECHO"},
    {"aテbトc", "AテBトC"},
    {"ヂ漢字x", "ヂ漢字X"},
    {"ﾃｽﾄabc", "ﾃｽﾄABC"},  // half-width katakana are single bytes
    {"表示z", "表示Z"},    // a trail byte that is a backslash
    // Lead bytes above 0xEF (the user-defined and extended rows) with a
    // trail byte in "a" to "z".
    {"\xF0"
     "ab",
     "\xF0"
     "aB"},
    {"x\xFC"
     "zy",
     "X\xFC"
     "zY"},
};

TEST(UpperCase, AsciiAsBeforeAndDoubleByteCharactersWhole) {
    std::string ascii, ascii_upper;
    for (int c = 1; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
        ascii_upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    EXPECT_EQ(upper(ascii), ascii_upper);
    for (const auto& t : texts) EXPECT_EQ(upper(t.text), t.upper) << utf8(t.text);
    EXPECT_EQ(upper("ab\x83"), "AB\x83");  // a lead byte at the very end
    EXPECT_EQ(upper("\x83"
                    "a\n"),
              "\x83"
              "a\n");
}

TEST(UpperCase, SwitchLinesAndLoadNamesKeepDoubleByteCharacters) {
    for (const auto& t : texts) {
        SCOPED_TRACE(utf8(t.text));
        InProcessMachine m;
        set_up_pass();
        m.write_file("A:\\VEMRO.DAT", crlf("*A\n@load=" + t.text + ".sys\n#@echo " + t.text + "\n@echo " + t.text +
                                           "\n&A\n*End of File\n"));
        m.write_file("A:\\" + t.upper + ".SYS", crlf("DEVICE=RIGHT.SYS\n"));
        choose_drive(0, 0);
        ASSERT_FALSE(switch_entry(0)) << machine.standard_error_record;
        EXPECT_EQ(m.read_file("A:\\CONFIG.SYS"), crlf("DEVICE=RIGHT.SYS\n"));
        const std::string batch = m.read_file("A:\\AUTO_RUN.BAT");
        EXPECT_EQ(batch.substr(batch.find(crlf(closing_label)) + crlf(closing_label).size()),
                  crlf("@ECHO " + t.upper + "\n@ECHO " + t.upper + "\n\n"));
    }
}

TEST(UpperCase, OptionValuesKeepDoubleByteCharacters) {
    for (const auto& t : texts) {
        SCOPED_TRACE(utf8(t.text));
        InProcessMachine m;
        m.write_file("A:\\VEMRO.DAT", crlf("^DEF_START\n/e " + t.text + "\n^DEF_END\n*End of File\n"));
        run_read_options({"/w=" + t.text});
        EXPECT_EQ(std::string(settings.end_command), t.upper);
        EXPECT_EQ(std::string(settings.alarm_program), t.upper);
    }
}

}  // namespace
