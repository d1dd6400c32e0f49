// Fatal errors: the screen is cleared, the code's message goes to standard
// error, the function-key line is shown again and the program ends with
// status 1. Nothing else of the screen set-up is undone.
#include "frame/fatal_error.h"

#include "platform/console_services.h"
#include "platform/program_end.h"

// The number in parentheses belongs to the text; it does not follow the codes.
const char* fatal_error_message(int code) {
    switch (code) {
        case 50: return "\nリブーターが実行できませんでした。(4)\n";
        case 51: return "\nファイルが削除できませんでした。(3)\n";
        case 52: return "\nファイル名の変更が出来ませんでした。(5)\n";
        case 53: return "\nファイルが作成できませんでした。(2)\n";
        case 54: return "\nデータファイルが見つかりませんでした。(1)\n";
        case 55: return "\n@LOAD=で指定されたファイルが見つかりませんでした。(6)\n";
        case 56: return "\nマクロが正しくありません。(7)\n";
        default: return nullptr;
    }
}

void fatal_error(int code) {
    clear_screen();
    if (const char* message = fatal_error_message(code)) write_standard_error(message);
    write_standard_output("\x1b[>1l");
    end_program(ProgramEnd{EndKind::exit, 1, {}, {}});
}
