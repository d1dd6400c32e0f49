// The mode key of the menu: the free space goes from nothing to the
// description, to the calendar, and back to nothing.
#pragma once

// slot_count: the highlighted slot is shown only when the list has one.
void cycle_free_space_mode(int slot_count);
