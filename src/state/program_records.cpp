// The one instance of the program-wide records, and the names they go by.
#include "state/program_records.h"

ProgramRecords program;

Settings& settings = program.settings;
SystemTable& systems = program.systems;
FilePaths& paths = program.paths;
RunState& run_state = program.run_state;
MenuState& menu_state = program.menu_state;
ClockState& clock_state = program.clock_state;
CalendarState& calendar_state = program.calendar_state;
HolidayTable& holiday_table = program.holiday_table;
DayMarks& day_marks = program.day_marks;
PopupState& popup = program.popup;
ScreenSetupState& screen_setup_state = program.screen_setup_state;
SwitchJournal& switch_journal = program.switch_journal;
