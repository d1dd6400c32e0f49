// What the main screen keeps for the whole run (the selection and the clock),
// and the wishes the menu hands back besides a slot.
#pragma once

#include <cstdint>

// MenuResult values besides the slot indexes 0 to 25.
namespace menu_result {
constexpr int function_command = 992;
constexpr int rebuild = 993;
constexpr int shell = 994;
constexpr int edit_options = 995;
constexpr int edit_configuration = 996;
constexpr int schedule_tool = 998;
}  // namespace menu_result

// Kept from one call of the loop to the next for the whole run.
struct MenuState {
    std::int16_t current_slot = 0;    // the highlighted slot
    std::int16_t current_column = 3;  // its column: 3 even, 38 odd
    std::int16_t last_key = -1;       // the key code read last; -1 none yet
};
extern MenuState& menu_state;

// What the clock remembers for the whole run: the minute it showed last (0 at
// start) and whether it has refreshed the schedule at midnight.
struct ClockState {
    int last_minute = 0;
    bool midnight_refreshed = false;
};
extern ClockState& clock_state;
