// Placeholder: the screen toolkit is built by the foundation work; this file
// goes when it lands.
#include <cstdlib>

#include "console/screen_toolkit.h"

void write_coloured(const char*) {}
void put_graphic(unsigned char) {}
void popup_window(int) {}
std::int16_t get_key() { return 27; }
std::int16_t key_pending() { return 0; }
std::int16_t shift_pressed() { return 0; }
void key_click(int) {}
void screen_setup() {}
void orderly_exit() { std::exit(1); }
