// The definition-file reader: fills the system table, draws the configuration
// list, the separator and (free-space mode 2) the calendar, reading the
// fast-start file instead while it is current.
#pragma once

#include <cstdint>

// Returns slot_count: 26 with show_all_slots, else the configurations read.
std::int16_t read_definitions();

// The configurations the last read found: the slots from this one on are
// free (drawn with their letter only).
std::int16_t configurations_read();
