// The data files' paths and the switch between data modes (VEMRO.DAT and
// VEMRO.FST for mode 0, VEMRO_n.DAT and VEMRO_n.FST for mode n).
#pragma once

#include <cstdint>

#include "state/program_state.h"

// A data file's path: the data directory as a plain prefix, then the name.
void data_file_path(PathText& path, const char* name);
// The name of mode n's file: VEMRO.DAT for 0, else VEMRO_n.DAT (or .FST).
void mode_file_path(PathText& path, int mode, const char* extension);
// 0 when the mode's definition file exists and the switch is done, else 1.
std::int16_t switch_data_mode(int mode);
