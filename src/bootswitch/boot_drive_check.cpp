// The check that the chosen configuration's drive holds a system: IO.SYS in
// its root. While it is missing a message stands in the free space; any key
// tries again, ESC gives up. A drive that cannot be read (not mapped, no
// directory) simply has no IO.SYS.
#include "bootswitch/boot_drive_check.h"

#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "control/program_state.h"
#include "platform/dos_files.h"

namespace {

// The host has no critical-error prompt to suppress; installing the handler
// is a no-op, and the existence test itself fails for an unreadable drive.
void install_critical_error_handler() {}

}  // namespace

int critical_error_handler() { return 0; }  // action 0: ignore

std::int16_t check_boot_drive() {
    char path[16];
    format_text(path, "%s\\IO.SYS", run_state.boot_drive_text);
    install_critical_error_handler();
    while (!dos_file_exists(path)) {
        if (show_error_box(run_state.boot_drive_text, " ﾄﾞﾗｲﾌﾞにはMS-DOSのシステムがありません。") == key::escape)
            return 1;
    }
    return 0;
}
