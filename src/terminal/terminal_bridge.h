// The terminal bridge: shows the machine's text screen on the user's
// terminal (a UTF-8 terminal driven through ncursesw) and feeds the
// terminal's keys to the machine's keyboard. It gives the terminal to child
// programs and takes it back, and gives it back as it was found on every
// way out of the program.
#pragma once

#include <string>

#include "platform/machine.h"

// True when SHIFT is held now on the Linux console; false elsewhere.
bool terminal_shift_held();

// Takes the terminal on standard input and output and sets
// machine.screen.rows from its size (25 to 100). False with a message in error when
// there is no terminal or it is smaller than 80 x 25.
bool terminal_start(std::string& error);

// Attaches the bridge's hooks to the machine. The end hook works without a
// started terminal too (the SHIFT skip ends before the terminal is taken).
void terminal_attach_hooks();

// The hooks.
void terminal_pump(int wait_ms);
void terminal_output_tick();
void terminal_hand_over();
void terminal_take_back();
void terminal_replace(const std::string& host_program, const ProgramEnd& end);
void terminal_suspend();
[[noreturn]] void terminal_end(const ProgramEnd& end);
