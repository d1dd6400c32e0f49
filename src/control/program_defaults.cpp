// The defaults every pass starts from.
#include "control/program_defaults.h"

#include "common/bounded_text.h"
#include "platform/console_services.h"
#include "platform/dos_files.h"
#include "state/program_state.h"

namespace {

// Six characters each, blanks included: apply_function_line lays its label over the characters
// already in slot 4 and adds none, so an empty string there would leave the "^FUNC=" label no
// room.
constexpr const char* default_key_labels[10] = {
    " MODE ", "      ", "      ", "      ", "      ", " CONF ", " EDIT ", " SHELL", " KALN ", " QUIT ",
};

}  // namespace

// Leaves mode_definition_path and mode_fast_start_path alone, so a mode picked by switch_data_mode
// survives into the next pass, where read_options tests it right after this call. definition_path
// is emptied so that build_paths fills it in when no mode has set it.
void reset_to_defaults() {
    settings.data_dir[0] = '\0';
    settings.rebooter[0] = '\0';
    settings.alarm_program[0] = '\0';
    paths.definition_path[0] = '\0';
    paths.restart_batch_path[0] = '\0';
    paths.log_path[0] = '\0';
    settings.end_command[0] = '\0';

    settings.auto_run_seconds = 15;
    settings.log_enabled = 0;
    settings.password_mode = 1;
    settings.name_required = 1;
    // A whole assignment, not an OR: list_config from an earlier pass is dropped too.
    settings.file_flags = write_fast_start;
    // The same value "/M=3" gives: '3' is 51, and 51 - 18 = 33.
    settings.mark_colour = 33;
    settings.mark_attribute = 14;
    settings.cursor_colour = 43;
    settings.cursor_attribute = 526;
    settings.free_space_mode = 0;
    settings.error_bell = 1;
    settings.click_frequency = 2000;
    settings.scheduler_colour = 6;

    if (function_key_line_shown()) write_standard_output("\x1b[>1h");

    settings.row_count = static_cast<std::int16_t>(screen_rows());
    // Must come before the entries loop, which gives this drive to every entry as boot_drive until
    // an "&" line replaces it.
    run_state.start_drive = static_cast<std::int16_t>(dos_current_drive());

    systems.current_entry = 0;
    systems.edit_template[0] = '\0';
    systems.function_command[0] = '\0';
    copy_text(run_state.user_name, "\n");
    run_state.boot_drive_text[0] = '\0';
    systems.option_block_line = 0;
    settings.edit_password[0] = '\0';
    paths.help_path[0] = '\0';
    systems.pre_restart_command[0] = '\0';
    settings.show_all_slots = 1;

    for (int i = 0; i < 10; ++i) copy_text(systems.key_labels[i], default_key_labels[i]);

    for (SystemEntry& entry : systems.entries) {
        entry.line_number = 0;
        entry.description[0] = '\0';
        entry.boot_drive = run_state.start_drive;
        entry.password[0] = '\0';
        entry.run_command[0] = '\0';
        entry.default_user[0] = '\0';
        entry.access_kind = 0;
        entry.selectable = 0;
    }
}
