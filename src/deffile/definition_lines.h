// The effects of single lines of the configuration section on the state.
#pragma once

#include "state/program_state.h"

// "$" line: access_kind, and password and default_user where it gives them.
void apply_protection_line(SystemEntry& entry, const char* line);
// "&" line: boot_drive from its second character, upper-cased.
void apply_drive_line(SystemEntry& entry, const char* line);
// "^FUNC=" line: its label over the f5 label, its command.
void apply_function_line(const char* line);
