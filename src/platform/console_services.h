// The PC-98 console, keyboard, beeper and MS-DOS console-driver services that
// every screen uses. Positions are (column, row) from (1, 1). They act on the
// stand-in machine (this folder).
#pragma once

#include <cstdint>

#include "platform/text_screen.h"

void clear_screen();
void move_cursor(int column, int row);  // off-screen is ignored
int cursor_column();
int cursor_row();
void put_char(unsigned char byte);
void put_text(const char* text);
void clear_to_line_end();
void save_screen_rect(int left, int top, int right, int bottom, Cell* buffer);
void restore_screen_rect(int left, int top, int right, int bottom, const Cell* buffer);
void set_text_attribute(std::uint16_t attribute);

void delay_ms(int milliseconds);
// A frame of the display: output written without a wait reaches the terminal
// at least this often, and one frame is long enough for it to be shown.
constexpr int display_frame_ms = 30;
void sound_on(int hertz);
void sound_off();

// Key value: scan code in the high byte, character code in the low byte.
std::uint16_t read_key();     // waits for a key value and removes it
std::uint16_t key_waiting();  // nonzero while a key value waits; removes nothing
// Waits until a key value waits or the terminal offers other rows.
void wait_for_key_or_new_size();
bool shift_held();
// One character from the MS-DOS console input, without echo (waits).
int console_read_char();

bool function_key_line_shown();
int screen_rows();
// The terminal offers the screen another number of rows; the next
// clear_screen takes them on, or take_offered_rows at once.
bool screen_size_changed();
// Takes on the rows the terminal offers for what is on screen now
// (screen_change_rows); returns how many rows were added (negative: taken).
int take_offered_rows();
// The bottom rows of what is on screen are laid out from the bottom, until
// the next clear_screen.
void anchor_bottom_rows(int rows);
// clear_screen calls so far: what was drawn after the n-th is still there
// while this is n.
std::uint64_t screen_clear_count();
bool get_break_check();
void set_break_check(bool on);
[[noreturn]] void restart_machine();

// Standard output and standard error through the MS-DOS console driver:
// "\n" is a line end (CR LF), and the driver's escape sequences act.
void write_standard_output(const char* text);
void write_standard_error(const char* text);

// Scan codes relied on.
namespace scan {
constexpr std::uint8_t ins = 0x38, up = 0x3A, left = 0x3B, right = 0x3C, down = 0x3D, help = 0x3F;
constexpr std::uint8_t f1 = 0x62;  // f1 to f10 are 0x62 to 0x6B
}  // namespace scan
