// Placeholder: the screen grid, console services, keyboard, clock and machine
// are built by the foundation work; this file goes when they land.
#include <cstdlib>

#include "console/console_services.h"
#include "platform/dos_clock.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

// Gives the screen, console, keyboard, clock and program-end calls bodies that do nothing or
// return a fixed value. No state passes between them: the machine record is defined here, but no
// function reads or changes it, so a pushed key is dropped and a cursor move does not alter the
// reported position. Only restart_machine and end_program have an effect, and both end the
// process.
Machine machine;

// With no byte reported as a lead byte, a caller sees double-byte text as single bytes.
bool is_lead_byte(unsigned char) { return false; }
bool is_half_width_graphic(std::uint16_t) { return false; }
void screen_clear(TextScreen&) {}
void screen_move_cursor(TextScreen&, int, int) {}
void screen_put_byte(TextScreen&, unsigned char) {}
void screen_clear_to_line_end(TextScreen&) {}
void screen_scroll_up(TextScreen&) {}
void screen_save_rect(const TextScreen&, int, int, int, int, Cell*) {}
void screen_restore_rect(TextScreen&, int, int, int, int, const Cell*) {}
std::string screen_row_text(const TextScreen&, int) { return {}; }
std::uint16_t screen_attribute_at(const TextScreen&, int, int) { return 15; }

void clear_screen() {}
void move_cursor(int, int) {}
int cursor_column() { return 1; }
int cursor_row() { return 1; }
void put_char(unsigned char) {}
void put_text(const char*) {}
void clear_to_line_end() {}
void save_screen_rect(int, int, int, int, Cell*) {}
void restore_screen_rect(int, int, int, int, const Cell*) {}
void set_text_attribute(std::uint16_t) {}
void delay_ms(int) {}
void sound_on(int) {}
void sound_off() {}
// Returns at once with character 27 (ESC in ASCII) and scan code 0, while key_waiting reports that
// no key waits; a loop polling key_waiting for a key would not end.
std::uint16_t read_key() { return 27; }
std::uint16_t key_waiting() { return 0; }
bool shift_held() { return false; }
int console_read_char() { return 27; }
bool function_key_line_shown() { return false; }
int screen_rows() { return 25; }
bool get_break_check() { return false; }
void set_break_check(bool) {}
void restart_machine() { std::exit(0); }
void write_standard_output(const char*) {}
void write_standard_error(const char*) {}

// Declared noreturn, so it must not come back to its caller; std::exit keeps that promise.
void end_program(const ProgramEnd& end) { std::exit(end.status); }
void push_key(KeyEvent) {}

DosDateTime dos_now() { return {}; }
bool dos_set_date(int, int, int) { return false; }
std::int64_t local_ms_from_date_time(const DosDateTime&) { return 0; }
DosDateTime date_time_from_local_ms(std::int64_t) { return {}; }
std::uint16_t pack_dos_date(const DosDateTime&) { return 0; }
std::uint16_t pack_dos_time(const DosDateTime&) { return 0; }
