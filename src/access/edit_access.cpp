// The editing password asked before the editor commands. The typed text is
// normalised as option values are (blanks and tabs dropped, cut at ";",
// upper case), so case and blanks do not matter. Typed buffers are wiped
// before returning.
#include "access/edit_access.h"

#include <cstring>

#include "access/access_dialog.h"
#include "access/ring_bell.h"
#include "access/wipe_secret.h"
#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "state/menu_state.h"
#include "state/program_state.h"

namespace {

void normalise_password(char* text) {
    char* out = text;
    for (const char* in = text; *in != '\0' && *in != ';'; ++in)
        if (*in != ' ' && *in != '\t') *out++ = *in;
    *out = '\0';
    upper_case_text(text);
}

void write_window_title(int code) {
    if (code == menu_result::edit_options) {
        move_cursor(31, 10);
        write_coloured(" ＶＥＭＲＯ環境設定 ");
    } else if (code == menu_result::edit_configuration) {
        move_cursor(34, 10);
        write_coloured(" システム編集 ");
    }
}

}  // namespace

std::int16_t check_edit_access(int code) {
    if (settings.edit_password[0] == '\0') return 0;

    char typed[13];
    for (int tries = 0; tries < 3; ++tries) {
        popup_window(popup_small);
        write_window_title(code);
        move_cursor(29, 12);
        write_coloured("Password:              \b\b\b\b\b\b\b\b\b\b\b\b");
        move_cursor(39, 12);
        write_standard_output("\x1b[>5l");
        for (;;) {
            typed[0] = '\0';
            if (read_line(typed, 12, 1) == 1) {
                wipe_secret(typed);
                popup_window(popup_close);
                write_standard_output("\x1b[>5h");
                return 1;
            }
            normalise_password(typed);
            if (typed[0] != '\0') break;
            ring_bell();  // blanks alone use up no attempt
        }
        write_standard_output("\x1b[>5h");
        const bool equal = std::strcmp(typed, settings.edit_password) == 0;
        wipe_secret(typed);
        if (equal) {
            popup_window(popup_close);
            return 0;
        }
        ring_bell();
        popup_window(popup_shake);
    }
    popup_window(popup_close);
    write_standard_output("\x1b[>5h");
    return 1;
}
