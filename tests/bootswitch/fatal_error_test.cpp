/*
 * Checks how the program dies on a fatal error: fatal_error is called over a used screen, and the
 * ProgramEnd it throws, the standard error text and the screen left behind are compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/fatal_error.h"
#include "platform/console_services.h"
#include "support/test_machine.h"

namespace {

TEST(FatalError, EveryCodeItsMessageOnACleanScreenAndStatusOne) {
    // 49 and 57 lie just outside the known codes: they print nothing but still end with status 1.
    const struct {
        int code;
        std::string message;
    } cases[] = {
        {50, "\nリブーターが実行できませんでした。(4)\n"},
        {51, "\nファイルが削除できませんでした。(3)\n"},
        {52, "\nファイル名の変更が出来ませんでした。(5)\n"},
        {53, "\nファイルが作成できませんでした。(2)\n"},
        {54, "\nデータファイルが見つかりませんでした。(1)\n"},
        {55, "\n@LOAD=で指定されたファイルが見つかりませんでした。(6)\n"},
        {56, "\nマクロが正しくありません。(7)\n"},
        {49, ""},
        {57, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        InProcessMachine m;
        put_text("menu text");
        write_standard_output("\x1b[>1h\x1b[>5h");  // function-key line and cursor hidden
        // Cleared so that the record holds only what fatal_error writes.
        machine.standard_error_record.clear();

        ProgramEnd end;
        try {
            fatal_error(c.code);
        } catch (const ProgramEnd& e) {
            end = e;
        }
        EXPECT_EQ(end.how, EndKind::exit);
        EXPECT_EQ(end.status, 1);
        EXPECT_EQ(machine.standard_error_record, c.message);

        const ScreenShot s = m.screen();
        // Drops the line end at both ends of the message. The leading one is why the text stands
        // on row 2 and row 1 is blank.
        const std::string text = c.message.empty() ? "" : c.message.substr(1, c.message.size() - 2);
        EXPECT_EQ(s.row(1), std::string(80, ' '));
        EXPECT_EQ(s.row(2), text + std::string(80 - text.size(), ' ')) << s.dump();
        EXPECT_EQ(s.row(3), std::string(80, ' '));
        EXPECT_TRUE(s.function_key_line_shown);
        EXPECT_FALSE(s.cursor_visible) << "the cursor is left as it was";
    }
}

}  // namespace
