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

enum class TerminalHolder { nobody, program, child };
// Who has the terminal: a signal restores it only while the program has it,
// and leaves Ctrl-C and Ctrl-\ to a child that has it.
void terminal_signals_set_holder(TerminalHolder holder);
// Puts the saved settings back on the terminal.
void terminal_signals_restore_settings();
