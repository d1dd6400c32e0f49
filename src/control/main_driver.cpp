// The main driver: the start with the SHIFT skip, then passes for ever. Each
// pass reads the options and the definition file afresh, draws the main
// screen, runs the menu and acts on its result.
#include "control/main_driver.h"

#include <cerrno>
#include <string>

#include "access/access_dialog.h"
#include "access/alarm.h"
#include "access/selection_log.h"
#include "bootswitch/boot_drive_check.h"
#include "bootswitch/startup_files.h"
#include "bootswitch/switch_leftovers.h"
#include "common/bounded_text.h"
#include "common/text.h"
#include "console/screen_toolkit.h"
#include "control/options.h"
#include "deffile/definition_reader.h"
#include "frame/fatal_error.h"
#include "frame/menu_frame.h"
#include "menu/menu_loop.h"
#include "menu/title_bar_clock.h"
#include "platform/console_services.h"
#include "platform/machine.h"
#include "platform/program_lookup.h"
#include "platform/programs.h"
#include "scheduler/schedule_tool.h"
#include "state/program_state.h"
#include "terminal/terminal_glyphs.h"
#include "tools/editor_launch.h"

namespace {

// Hands the screen to a command: function-key line and cursor shown.
void show_console_for_command() {
    clear_screen();
    write_standard_output("\x1b[>1l");
    write_standard_output("\x1b[>5l");
}

// The command interpreter runs until the user types EXIT, as the message says; vemro_main then
// sets the screen up again for the next pass.
void run_shell() {
    show_console_for_command();
    write_standard_error("戻るときは EXIT と入力してください.\n\n");
    run_command_line("command");
}

void run_function_command() {
    show_console_for_command();
    run_command_line(systems.function_command);
}

// The letter takes two Shift-JIS bytes and a terminator, hence the three-byte array; slot 0 shows
// Ａ.
void show_select_line(int e) {
    char letter[3];
    full_width_letter(e, letter);
    popup_window(popup_small);
    move_cursor(32, 12);
    format_text(run_state.text_buffer, "Select \x1b[%dm%s\x1b[m System", settings.cursor_colour, letter);
    write_coloured(run_state.text_buffer);
}

// The English line for the host after fatal error 50.
void note_rebooter_not_started(int exec_error) {
    // Works on a copy, so trimming the trailing blanks for the message leaves settings.rebooter as
    // it was.
    std::string name = settings.rebooter;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    machine.host_notes += "vemro: fatal error 50: the rebooter (R=) \"" + terminal_text_utf8(name) + "\" " +
                          program_not_started(name, exec_error) + "\n";
}

// With no rebooter set the machine itself is restarted. Otherwise the rebooter takes this
// program's place, with the boot drive's text as its argument.
[[noreturn]] void restart() {
    if (settings.rebooter[0] != '\0') {
        replace_program(settings.rebooter, {settings.rebooter, run_state.boot_drive_text});
        // Reached only when the rebooter could not be started; errno is handed over at once,
        // before another call can change it.
        note_rebooter_not_started(errno);
        fatal_error(50);
    }
    restart_machine();
}

}  // namespace

void carry_out_configuration(int e, bool& screen_setup_next) {
    SystemEntry& entry = systems.entries[e];
    const int column = slot_column(e);

    // Access is asked only when the entry has an access kind and the password mode is on;
    // otherwise the select line is shown instead.
    if (entry.access_kind != 0 && settings.password_mode != 0) {
        switch (ask_access(e)) {
            case access_cancelled:
                draw_entry_mark(e, column, 0);
                // Without screen_setup the next pass does not begin by clearing the screen.
                screen_setup_next = false;
                return;
            case access_refused: log_selection(e, 1); raise_alarm();
            default: break;
        }
    } else {
        show_select_line(e);
    }

    // An entry with a command of its own only runs it: the return comes before the drive check and
    // the write, so no start-up file changes and no restart follows.
    if (entry.run_command[0] != '\0') {
        clear_screen();
        write_standard_output("\x1b[>1l");
        run_command_line(entry.run_command);
        screen_setup_next = true;
        return;
    }

    // Drive 0 is A, so 2 gives "C:"; restart passes this text on to the rebooter.
    format_text(run_state.boot_drive_text, "%c:", 'A' + entry.boot_drive);
    // A result of 1 gives the switch up while the start-up files are still untouched.
    if (check_boot_drive() == 1) {
        draw_entry_mark(e, column, 0);
        screen_setup_next = true;
        return;
    }

    write_chosen_configuration(e);
    restart_after_switch();
}

// The log line comes after the start-up files, so it is not written ahead of the switch it
// records.
void write_chosen_configuration(int e) {
    write_startup_files(e);
    if (settings.log_enabled == 1) log_selection(e, 0);
}

// The pre-restart command gets a cleared screen. Without one the main screen stays, and the cursor
// goes to a row counted from the bottom: with 25 rows, row 18.
void restart_after_switch() {
    if (systems.pre_restart_command[0] != '\0') {
        clear_screen();
        run_command_line(systems.pre_restart_command);
    } else {
        draw_separator(4);
        move_cursor(1, settings.row_count - 7);
    }
    restart();
}

// SHIFT held at the start ends the program before the screen is set up or an option is read.
void vemro_main(int argc, char** argv) {
    if (shift_pressed()) {
        write_standard_error("VEMRO Pass...\n");
        end_program(ProgramEnd{EndKind::exit, 1, {}, {}});
    }
    screen_setup();

    // Options and definitions are read again in each pass, so what the editor or the schedule tool
    // changed in them counts from the next pass on. Leftovers are tidied in the first pass only,
    // before the menu can begin another switch.
    for (bool first_pass = true;; first_pass = false) {
        read_options(argc, argv);
        if (first_pass) tidy_switch_leftovers();  // what a switch cut short at the last boot left
        draw_title_bar();
        const std::int16_t slot_count = read_definitions();
        draw_function_key_bar();
        const std::int16_t result = run_menu(slot_count);

        // Only carry_out_configuration can clear this; after every other result the screen is set
        // up anew.
        bool setup_next = true;
        switch (result) {
            case menu_result::rebuild: break;
            case menu_result::schedule_tool: launch_schedule_tool(); break;
            case menu_result::edit_configuration: launch_editor(menu_result::edit_configuration); break;
            case menu_result::edit_options: launch_editor(menu_result::edit_options); break;
            case menu_result::shell: run_shell(); break;
            case menu_result::function_command: run_function_command(); break;
            default:
                // A result in this range is itself the slot index; any other value left over here
                // just starts the next pass.
                if (result >= 0 && result < slot_total) carry_out_configuration(result, setup_next);
                break;
        }
        if (setup_next) screen_setup();
    }
}
