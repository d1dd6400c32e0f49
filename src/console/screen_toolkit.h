// The program's own layer over the console services: the coloured writer,
// the pop-up window, key codes, the key click, set-up and orderly exit.
#pragma once

#include <cstdint>

// Key codes as get_key gives them.
namespace key {
constexpr int backspace = 8, left = 8, down = 10, up = 11, right = 12, enter = 13, tab = 9, escape = 27;
constexpr int ctrl_z = 26;  // also HOME/CLR's character code
constexpr int ins = 1056, help = 1063;
constexpr int f1 = 1098, f2 = 1099, f3 = 1100, f4 = 1101, f5 = 1102;
constexpr int f6 = 1103, f7 = 1104, f8 = 1105, f9 = 1106, f10 = 1107;
}  // namespace key

enum PopupKind : int { popup_close = 0, popup_large = 1, popup_medium = 2, popup_small = 3, popup_shake = 4 };

// Writes text at the cursor; "\n" starts the next line at column 1, and
// colour sequences (ESC [ ... m) set the attribute.
void write_coloured(const char* text);
// The half-width graphic character 0x86 followed by code (one cell).
void put_graphic(unsigned char code);
void popup_window(int kind);

// get_key and key_pending follow the terminal's size while they wait.
std::int16_t get_key();
std::int16_t key_pending();
// Lays what is on screen out for the rows the terminal offers, if they changed.
void follow_screen_size();
std::int16_t shift_pressed();
void key_click(int key_code);

void screen_setup();
[[noreturn]] void orderly_exit();
