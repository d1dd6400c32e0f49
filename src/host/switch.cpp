// --switch X [--reboot]: the choice of configuration X without the menu. It
// goes the menu's way after the choice: the access check (asked on
// /dev/tty), the boot-drive check (without its waiting box), then the same
// writer and log line; the rebooter (and the pre-restart command) only with
// --reboot. A refused access logs "Caution!" and ends; there is no alarm.
#include <cstdio>
#include <string>

#include "access/access_dialog.h"
#include "access/selection_log.h"
#include "common/bounded_text.h"
#include "control/main_driver.h"
#include "host/host_options.h"
#include "host/host_session.h"
#include "host/switch_access.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "state/program_state.h"

namespace {

int refuse(const std::string& why) {
    std::fprintf(stderr, "vemro: %s\n", why.c_str());
    return 1;
}

// A fatal end of the writer or the rebooter: the program's own message and
// the English lines that explain it.
int fatal_end(const std::string& message) {
    std::fprintf(stderr, "vemro: %s\n%s", message.c_str(), machine.host_notes.c_str());
    return 1;
}

// The access check; 0 to go on, else the exit status.
int check_access(char letter, int e) {
    const SystemEntry& entry = systems.entries[e];
    if (entry.access_kind == 0 || settings.password_mode == 0) return 0;
    std::string error;
    switch (ask_access_on_terminal(e, error)) {
        case access_granted: return 0;
        case access_no_terminal:
            return refuse(std::string("configuration ") + letter +
                          " is protected: its name or password is asked on the terminal, and there is none "
                          "(/dev/tty: " +
                          error + "); nothing written");
        case access_refused: {
            std::string fatal;
            host_call([&] { log_selection(e, 1); }, fatal);
            return refuse(std::string("three wrong passwords for configuration ") + letter +
                          ": refused, logged as Caution!; nothing written");
        }
        default: return refuse(std::string("configuration ") + letter + ": cancelled; nothing written");
    }
}

}  // namespace

int host_switch(const HostCommand& command) {
    host_session_start(false);
    std::int16_t slot_count = 0;
    std::string fatal;
    if (!host_read_pass(command.dos_words, slot_count, fatal)) return fatal_end(fatal);
    const char letter = command.letter;
    const int e = letter - 'A';
    const SystemEntry& entry = systems.entries[e];
    if (e >= slot_count || entry.selectable == 0)
        return refuse(std::string("configuration ") + letter +
                      " cannot be chosen (no configuration in that slot); nothing written");
    if (const int status = check_access(letter, e); status != 0) return status;
    if (entry.run_command[0] != '\0')
        return refuse(std::string("configuration ") + letter +
                      " runs a command (@RUN=) instead of a switch; --switch does not run it; nothing written");

    format_text(run_state.boot_drive_text, "%c:", 'A' + entry.boot_drive);
    char io_sys[16];
    format_text(io_sys, "%s\\IO.SYS", run_state.boot_drive_text);
    if (!dos_file_exists(io_sys))
        return refuse(std::string("drive ") + run_state.boot_drive_text + " (" + host_path_of(io_sys) +
                      ") has no IO.SYS: the boot-drive check refuses configuration " + letter + "; nothing written");

    if (!host_call([&] { write_chosen_configuration(e); }, fatal)) return fatal_end(fatal);
    std::printf("Configuration %c written: the next boot starts it (restart batch %s).\n", letter,
                utf8_text(paths.restart_batch_path).c_str());
    if (!command.reboot) return 0;

    // The rebooter replaces this process; what was said must be out first.
    if (std::fflush(stdout) != 0) return 1;
    machine.run_commands = true;
    machine.standard_error_record.clear();
    try {
        restart_after_switch();
    } catch (const ProgramEnd& end) {
        if (end.how == EndKind::reset) return 0;  // no rebooter: the reset ends the program
        return fatal_end(host_message(machine.standard_error_record));
    }
}
