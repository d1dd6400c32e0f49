// The launch of the user's editor on the definition data: the "^EDIT="
// template with "$L" (line number) and "$D" (file name) expanded into a
// 128-byte command. An expansion that does not fit is refused rather than
// cut, since a cut command could do something other than what was written.
#include "tools/editor_launch.h"

#include <cstring>

#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "platform/programs.h"
#include "state/menu_state.h"
#include "state/program_state.h"
#include "tools/template_expansion.h"

void launch_editor(int code) {
    clear_screen();
    std::int32_t line_number;
    const char* file;
    if (code == menu_result::edit_configuration) {
        line_number = systems.entries[systems.current_entry].line_number;
        file = paths.definition_path;
    } else {
        line_number = systems.option_block_line + 1;
        file = paths.option_path;
    }
    char number[16];
    format_text(number, "%ld", static_cast<long>(line_number));

    char command[128];
    if (!expand_edit_template(systems.edit_template, number, file, command, sizeof command)) {
        write_coloured("\x1b[31mエディタのコマンド行が長すぎるため, 起動しません.\x1b[m\n");
        get_key();
        return;
    }
    write_standard_output("\x1b[>1l");
    run_command_line(command);
    write_standard_output("\x1b[>1h");
}
