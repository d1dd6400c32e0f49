// The last line of defence for the user's terminal: the settings found at
// start and the reset sequences are kept ready, so that a signal (from
// outside, or a crash) can give the terminal back with async-signal-safe
// calls only before the process dies of it.
#pragma once

// Saves the terminal settings of standard input; call before taking it.
void terminal_signals_save_settings();
// Installs the handlers; call before the terminal library starts, so that it
// leaves these signals to us.
void terminal_signals_install();
// Keeps the sequences that leave the program's screen mode, from the
// terminal description (with common defaults); call once it is loaded.
void terminal_signals_keep_reset_sequence();

// Whether the program has the terminal in its own mode: a signal restores
// the terminal only then (not while a child program has it, nor after the end).
void terminal_signals_set_held(bool held);
// Puts the saved settings back on the terminal.
void terminal_signals_restore_settings();
