// The program's entry: the SHIFT skip, screen set-up, and the endless passes
// with the dispatch of menu results and the carrying out of a configuration.
#pragma once

// argv[0] is the program's own path as MS-DOS gives it. Never returns: the
// program ends through end_program.
[[noreturn]] void vemro_main(int argc, char** argv);

// Carries out configuration e: access, entry command, boot-drive check, the
// write, the log, the pre-restart command and the restart. Returns when the
// next pass is due; screen_setup_next tells whether it begins after screen_setup.
void carry_out_configuration(int e, bool& screen_setup_next);

// The switch of configuration e once its checks have passed: the start-up
// files and the log line. The menu and the host's --switch both end here.
void write_chosen_configuration(int e);
// After the switch: the pre-restart command, then the rebooter or the reset.
[[noreturn]] void restart_after_switch();
