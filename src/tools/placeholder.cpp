// Placeholder: the side tools are built by their own work; this file goes
// when they land.
#include "tools/editor_launch.h"
#include "tools/help_viewer.h"

std::int16_t show_help() { return 1; }
void launch_editor(int) {}
