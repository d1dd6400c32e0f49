// The fixed parts of the main screen: title bar and clock, separator, free
// space, function-key bar and the letter marks of the list.
#pragma once

// What the clock remembers for the whole run: the minute it showed last (0 at
// start) and whether it has refreshed the schedule at midnight.
struct ClockState {
    int last_minute = 0;
    bool midnight_refreshed = false;
};
extern ClockState clock_state;

void draw_title_bar();
void draw_clock(int only_on_change);
void draw_function_key_bar();
void draw_separator(int kind);  // 0 "*", 1 "C", 2 "S", 3 "M", 4 "R"
void clear_free_space();
void draw_entry_mark(int index, int column, int highlighted);

// Column of a list slot: 3 for an even slot, 38 for an odd one.
inline int slot_column(int index) { return index % 2 == 0 ? 3 : 38; }
