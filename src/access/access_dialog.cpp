// The name and password dialog of a protected configuration. The typed
// password lives only in this function's buffers and is wiped before it
// returns; it is echoed as "X" and written nowhere.
#include "access/access_dialog.h"

#include <cstring>

#include "access/ring_bell.h"
#include "access/selection_log.h"
#include "access/wipe_secret.h"
#include "common/bounded_text.h"
#include "common/text.h"
#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "state/program_state.h"

namespace {

void show_cursor() { write_standard_output("\x1b[>5l"); }
void hide_cursor() { write_standard_output("\x1b[>5h"); }

void write_title(int entry) {
    char letter[3];
    full_width_letter(entry, letter);
    format_text(run_state.text_buffer, "Select \x1b[%dm", settings.cursor_colour);
    write_coloured(run_state.text_buffer);
    write_coloured(letter);
    write_coloured("\x1b[m System");
}

// Asks the name until one is typed (or Return alone is accepted).
// False when the user cancelled with ESC.
bool ask_name() {
    for (;;) {
        move_cursor(29, 13);
        ring_bell();
        write_coloured("N a m e : ");
        move_cursor(39, 13);
        show_cursor();
        if (read_line(run_state.user_name, 12, 0) == 1) return false;
        if (run_state.user_name[0] != '\0' || settings.name_required != 1) break;
    }
    hide_cursor();
    return true;
}

// The password field: up to three attempts. Returns the dialog's result.
std::int16_t ask_password(const SystemEntry& entry, int kind) {
    char typed[13];
    std::int16_t result = access_refused;

    for (int tries = 0; tries < 3 && result == access_refused; ++tries) {
        move_cursor(29, 14);
        ring_bell();
        write_coloured("Password:              \b\b\b\b\b\b\b\b\b\b\b\b");
        move_cursor(39, 14);
        show_cursor();
        for (;;) {
            typed[0] = '\0';
            if (read_line(typed, 12, 1) == 1 && settings.password_mode != 2) {
                wipe_secret(typed);
                return access_cancelled;
            }
            if (typed[0] != '\0') break;
            ring_bell();  // an empty field uses up no attempt
        }
        hide_cursor();
        const bool equal = password_matches(typed, entry);
        wipe_secret(typed);
        if (equal) {
            if (run_state.user_name[0] == '\0') {
                copy_text(run_state.user_name, entry.default_user);
                if (kind == 3) {
                    char shown[20];
                    copy_text(shown, entry.default_user);
                    cut_at_line_end(shown);
                    move_cursor(39, 13);
                    write_coloured(shown);
                }
            }
            result = access_granted;
        } else {
            popup_window(popup_shake);
        }
    }
    return result;
}

}  // namespace

bool password_matches(const char* typed, const SystemEntry& entry) {
    char attempt[20];  // the password field keeps its line end
    copy_text(attempt, typed);
    append_text(attempt, "\n");
    const bool equal = std::strcmp(attempt, entry.password) == 0;
    wipe_secret(attempt);
    return equal;
}

std::int16_t ask_access(int entry_index) {
    const SystemEntry& entry = systems.entries[entry_index];
    const int kind = entry.access_kind;
    const bool asks_password = kind == 2 || kind == 3;
    std::int16_t result = access_granted;
    run_state.user_name[0] = '\0';

    if (asks_password) {
        popup_window(popup_large);
        move_cursor(29, 14);
        write_coloured("Password:");
    } else {
        popup_window(popup_medium);
    }
    move_cursor(32, 9);
    write_title(entry_index);
    move_cursor(29, 11);
    write_coloured("     Input Please");

    if ((kind == 1 || kind == 3) && !ask_name()) {
        popup_window(popup_close);
        hide_cursor();
        return access_cancelled;
    }

    if (asks_password) {
        result = ask_password(entry, kind);
        if (result == access_cancelled) {
            popup_window(popup_close);
            hide_cursor();
            return access_cancelled;
        }
    }

    hide_cursor();
    popup_window(popup_close);
    return result;
}
