// The help viewer: VEMRO.HLP on the whole screen, page by page. A line that
// begins with "^P" ends a page and waits for a key; ESC there ends the viewer.
#include "tools/help_viewer.h"

#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "platform/dos_files.h"
#include "state/program_state.h"

std::int16_t show_help() {
    DosFile* file = dos_open_read(paths.help_path);
    if (!file) return 1;

    clear_screen();
    char line[128];
    while (dos_read_line(file, line)) {
        if (line[0] == '^' && line[1] == 'P') {
            if (get_key() == key::escape) {
                dos_close(file);
                return 0;
            }
            clear_screen();
        } else {
            write_coloured(line);
        }
    }
    dos_close(file);
    get_key();
    return 0;
}
