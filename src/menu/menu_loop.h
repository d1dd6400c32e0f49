// The selection on the main screen: highlight, count-down, free-space modes
// and the wishes handed back to the main driver.
#pragma once

#include <cstdint>

#include "state/menu_state.h"

std::int16_t run_menu(std::int16_t slot_count);
std::int16_t menu_loop(std::int16_t slot_count);
