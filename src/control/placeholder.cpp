// Placeholder: the options are built with the main screen; this file goes
// when they land.
#include "control/options.h"
#include "control/program_state.h"

void read_options(int, char**) { reset_to_defaults(); }
void apply_option(char*) {}
void normalise_option_line(const char*, char* argument, std::size_t) { argument[0] = '\0'; }
void compact_option_line(char*) {}
void show_usage() {}
std::int16_t switch_data_mode(int) { return 1; }
