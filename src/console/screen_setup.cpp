// Preparing the console for the program's screens and giving it back.
#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "platform/program_end.h"
#include "state/screen_state.h"

void screen_setup() {
    clear_screen();
    // Hides the function-key line, resets the attribute, then hides the cursor; orderly_exit sends
    // the matching "l" forms.
    write_standard_output("\x1b[>1h");
    write_standard_output("\x1b[m");
    write_standard_output("\x1b[>5h");
    screen_setup_state.saved_break_check = get_break_check();
    set_break_check(false);
}

// Shows the cursor and the function-key line again before the program ends with exit code 1.
void orderly_exit() {
    write_standard_output("\x1b[>5l");
    write_standard_output("\x1b[>1l");
    clear_screen();
    set_break_check(screen_setup_state.saved_break_check);
    end_program({EndKind::exit, 1, {}, {}});
}
