// The check that the chosen boot drive holds a system, with its message box.
#pragma once

#include <cstdint>

// 0 when IO.SYS was found, 1 when the user gave up with ESC.
std::int16_t check_boot_drive();
// Returns the key code of the key that closed the box.
int show_error_box(const char* first_text, const char* second_text);
