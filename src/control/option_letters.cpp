// The option letters: one argument ("/X=value" or "/X") applied to the
// settings. The first and third characters are not examined; the letter is
// the second and the value starts at the fourth.
#include <cstring>

#include "common/bounded_text.h"
#include "common/colours.h"
#include "common/shift_jis.h"
#include "console/screen_toolkit.h"
#include "control/options.h"
#include "deffile/line_text.h"
#include "platform/console_services.h"
#include "state/program_state.h"

namespace {

// The value from the fourth character on; empty when the argument is shorter.
const char* option_value(const char* argument) { return std::strlen(argument) >= 3 ? argument + 3 : ""; }

// Code of the value's first character; false when the value is empty, in
// which case the single-digit options leave their setting as it was.
bool first_code(const char* value, int& code) {
    if (value[0] == '\0') return false;
    code = static_cast<unsigned char>(value[0]);
    return true;
}

}  // namespace

void apply_option(char* argument) {
    upper_case_text(argument);
    if (std::strlen(argument) < 2) return;
    const char* value = option_value(argument);
    int code = 0;
    switch (argument[1]) {
        case 'D': copy_text(settings.data_dir, value); break;
        case 'R': format_text(settings.rebooter, "%s ", value); break;
        case 'T': settings.auto_run_seconds = static_cast<std::int16_t>(read_decimal(value)); break;
        case 'L': settings.log_enabled = 1; break;
        case 'P':
            if (first_code(value, code)) settings.password_mode = static_cast<std::int16_t>(code - '0');
            break;
        case 'M':
            if (first_code(value, code)) {
                settings.mark_colour = static_cast<std::int16_t>(code - 18);
                settings.mark_attribute = colour_attribute(settings.mark_colour);
            }
            break;
        case 'C':
            if (first_code(value, code)) {
                settings.cursor_colour = static_cast<std::int16_t>(code - 8);
                settings.cursor_attribute = colour_attribute(settings.cursor_colour);
            }
            break;
        case 'W': copy_text(settings.alarm_program, value); break;
        case 'E': copy_text(settings.end_command, value); break;
        case 'K': settings.name_required = 0; break;
        case 'S':
            // Only the modes that the screens know are taken; any other
            // value is refused and the mode stays as it was.
            if (first_code(value, code) && code >= '0' && code <= '2')
                settings.free_space_mode = static_cast<std::int16_t>(code - '0');
            break;
        case 'A':
            if (first_code(value, code)) settings.scheduler_colour = static_cast<std::int16_t>(code - '0');
            break;
        case 'F': settings.file_flags = static_cast<std::uint16_t>(settings.file_flags & ~write_fast_start); break;
        case 'O': settings.file_flags = static_cast<std::uint16_t>(settings.file_flags | list_config); break;
        case 'B': settings.error_bell = 0; break;
        case 'N': settings.show_all_slots = 0; break;
        case 'U':
            settings.click_frequency = static_cast<std::int16_t>(read_decimal(value));
            sound_on(settings.click_frequency);
            sound_off();
            break;
        case 'Z': copy_text(settings.edit_password, value); break;
        case '?': show_usage(); orderly_exit();
        default: break;
    }
}

void compact_option_line(char* line) {
    std::size_t kept = 0;
    for (std::size_t i = 0; line[i] != '\0' && line[i] != ';' && line[i] != '\n'; ++i)
        if (line[i] != ' ' && line[i] != '\t') line[kept++] = line[i];
    line[kept] = '\0';
}

void normalise_option_line(const char* line, char* argument, std::size_t size) {
    char work[line_piece_size];
    copy_text(work, line);
    upper_case_text(work);
    compact_option_line(work);
    copy_text(argument, size, "");
    if (std::strlen(work) < 2) return;
    const char letter = work[1];
    if (std::strchr("DRTPMCWESAUZ", letter) != nullptr) {
        format_text(argument, size, "/%c=%s", letter, work + 2);
    } else if (std::strchr("KLO", letter) != nullptr) {
        if (std::strstr(work, "ON") != nullptr) format_text(argument, size, "/%c", letter);
    } else if (std::strchr("BFN", letter) != nullptr) {
        if (std::strstr(work, "OFF") != nullptr) format_text(argument, size, "/%c", letter);
    }
}
