// The title bar of row 1 and the clock in it.
#pragma once

#include "state/menu_state.h"

void draw_title_bar();
void draw_clock(int only_on_change);
