// Every program-wide record in one value. Each record keeps its own name
// (settings, systems, menu_state, ...) as a reference into `program`, so
// resetting the whole program's state is one assignment:
//     program = ProgramRecords{};
// A new program-wide record becomes a member here and a reference beside its
// struct; nothing else holds state that outlives a call.
#pragma once

#include "state/calendar_state.h"
#include "state/menu_state.h"
#include "state/program_state.h"
#include "state/screen_state.h"
#include "state/switch_journal_state.h"

struct ProgramRecords {
    Settings settings;
    SystemTable systems;
    FilePaths paths;
    RunState run_state;
    MenuState menu_state;
    ClockState clock_state;
    CalendarState calendar_state;
    HolidayTable holiday_table;
    DayMarks day_marks;
    PopupState popup;
    ScreenSetupState screen_setup_state;
    SwitchJournal switch_journal;
};

extern ProgramRecords program;
