// What the pop-up window and the screen set-up keep between calls.
#pragma once

#include <cstdint>

#include "common/screen_cell.h"

// The pop-up window saves the background of columns 24 to 56, rows 6 to 17.
constexpr int save_left = 24, save_right = 56, save_top = 6, save_bottom = 17;
constexpr int save_width = save_right - save_left + 1;
constexpr int save_height = save_bottom - save_top + 1;

struct PopupState {
    Cell background[save_width * save_height];
    int top = 0, bottom = 0;            // of the window opened last; 0 before any opening
    bool open = false;                  // opened and not closed since
    std::uint64_t opened_at_clear = 0;  // the screen's clear count at the opening
};
extern PopupState& popup;

struct ScreenSetupState {
    bool saved_break_check = true;  // as found by the last screen_setup
};
extern ScreenSetupState& screen_setup_state;
