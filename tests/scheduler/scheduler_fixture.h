// Shared set-up for the scheduler's screen tests: a machine at a fixed date
// with the settings the scheduler reads.
#pragma once

#include <string>

#include "common/bounded_text.h"
#include "platform/dos_clock.h"
#include "state/program_state.h"
#include "support/test_machine.h"

inline DosDateTime on(int year, int month, int day) { return DosDateTime{year, month, day, 0, 10, 0, 0, 0}; }

inline void scheduler_settings(const char* data_dir = "") {
    settings.row_count = 25;
    settings.scheduler_colour = 6;
    copy_text(settings.data_dir, data_dir);
}

// A screen text with its trailing blanks removed.
inline std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The week view's row i (0 to 6) of a 25-row screen.
inline std::string week_row(const ScreenShot& shot, int i) { return trimmed(shot.text(27, 17 + i, 54)); }
