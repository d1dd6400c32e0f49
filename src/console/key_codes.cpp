// Key values to key codes, the pending-key and SHIFT queries, the key click.
#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "state/program_state.h"

// A new terminal size ends the wait just as a key does, so the loop lays the screen out again and
// waits on; read_key is reached only when no size change is outstanding.
std::int16_t get_key() {
    for (;;) {
        follow_screen_size();
        wait_for_key_or_new_size();
        if (!screen_size_changed()) break;
    }
    std::uint16_t value = read_key();
    int scan_code = value >> 8, character = value & 0xFF;
    // Scan code 98 becomes 1098, key::f1, clear of the one-byte character codes.
    if (scan_code >= scan::f1 && scan_code <= scan::f1 + 9) return static_cast<std::int16_t>(1000 + scan_code);
    // Left gives 8, the same code as backspace, so callers cannot tell the two apart.
    switch (scan_code) {
        case scan::ins: return key::ins;
        case scan::help: return key::help;
        case scan::up: return key::up;
        case scan::left: return key::left;
        case scan::right: return key::right;
        case scan::down: return key::down;
        default: return static_cast<std::int16_t>(character);
    }
}

std::int16_t key_pending() {
    follow_screen_size();
    std::uint16_t value = key_waiting();
    follow_screen_size();
    // The two halves are added, so the result is a flag and not a key code: 0x1E61 gives 30 + 97 =
    // 127.
    return static_cast<std::int16_t>((value >> 8) + (value & 0xFF));
}

std::int16_t shift_pressed() { return shift_held() ? 1 : 0; }

// Return never clicks.
void key_click(int key_code) {
    if (settings.click_frequency == 0 || key_code == key::enter) return;
    sound_on(settings.click_frequency);
    delay_ms(1);
    sound_off();
}
