// The one-line text input of the dialogs. Characters are collected in a
// local buffer and handed to the caller only on Return, so a cancelled input
// leaves the caller's buffer as it was; the local copy is wiped either way,
// since it may hold a password.
#include "access/access_dialog.h"
#include "access/ring_bell.h"
#include "access/wipe_secret.h"
#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "platform/console_services.h"

namespace {

void erase_echo(int count) {
    for (int i = 0; i < count; ++i) put_text("\b \b");
}

}  // namespace

std::int16_t read_line(char* buffer, int maximum_length, int masked) {
    char typed[128];
    if (maximum_length > static_cast<int>(sizeof typed) - 1) maximum_length = sizeof typed - 1;
    if (maximum_length < 0) maximum_length = 0;
    int count = 0;

    for (;;) {
        const int code = get_key();
        key_click(code & 0xFF);

        if (code == key::escape) {
            erase_echo(count);
            if (count == 0) {
                wipe_secret(typed);
                return 1;
            }
            wipe_secret(typed);
            count = 0;
        } else if (code == key::backspace) {
            if (count > 0) {
                put_text("\b \b");
                typed[--count] = '\0';
            } else {
                ring_bell();
            }
        } else if (code == key::enter) {
            typed[count] = '\0';
            copy_text(buffer, static_cast<std::size_t>(maximum_length) + 1, typed);
            wipe_secret(typed);
            return 0;
        } else if (code >= 32 && code <= 126 && count < maximum_length) {
            // Key codes of 256 and above (INS, HELP, the function keys) never
            // get here: they are refused below, not typed as their low byte.
            typed[count++] = static_cast<char>(code);
            put_char(masked ? 'X' : static_cast<unsigned char>(code));
        } else {
            ring_bell();
        }
    }
}
