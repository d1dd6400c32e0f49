// The check that the chosen configuration's drive holds a system: IO.SYS in
// its root. While it is missing a message stands in the free space; any key
// tries again, ESC gives up. A drive that cannot be read (not mapped, no
// directory) simply has no IO.SYS.
#include "bootswitch/boot_drive_check.h"

#include <string>

#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/machine.h"
#include "state/program_state.h"

namespace {

// The host's side of the message: which directory or image the drive is, and that
// IO.SYS is the file looked for there.
std::string boot_drive_note(const char* path) {
    const std::string drive = run_state.boot_drive_text;
    const int number = dos_path_drive(path);
    if (number < 0 || number >= 26 || machine.drives.root[number].empty())
        return "vemro: boot drive " + drive + " is not in VEMRO_DRIVES (map it as " + drive.substr(0, 1) +
               "=/directory), so it holds no IO.SYS\n";
    return "vemro: boot drive " + drive + " is " + dos_drive_description(number) +
           "; IO.SYS, the file looked for there (in any case of its name), is not in it\n";
}

}  // namespace

std::int16_t check_boot_drive() {
    char path[16];
    format_text(path, "%s\\IO.SYS", run_state.boot_drive_text);
    // Given once for a drive, however often the message is shown.
    const std::string note = boot_drive_note(path);
    std::string& notes = machine.host_notes;
    while (!dos_file_exists(path)) {
        if (notes.find(note) == std::string::npos) notes += note;
        if (show_error_box(run_state.boot_drive_text, " ﾄﾞﾗｲﾌﾞにはMS-DOSのシステムがありません。") == key::escape)
            return 1;
    }
    const std::size_t given = notes.find(note);
    if (given != std::string::npos) notes.erase(given, note.size());  // found after all: nothing to explain
    return 0;
}
