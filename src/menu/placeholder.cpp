// Placeholder: the menu frame and loop are built with the main screen; this
// file goes when they land.
#include "console/screen_toolkit.h"
#include "menu/menu_frame.h"
#include "menu/menu_loop.h"

void draw_title_bar() {}
void draw_clock(int) {}
void draw_function_key_bar() {}
void draw_separator(int) {}
void clear_free_space() {}
void draw_entry_mark(int, int, int) {}
std::int16_t run_menu(std::int16_t slot_count) { return menu_loop(slot_count); }
std::int16_t menu_loop(std::int16_t) { orderly_exit(); }
