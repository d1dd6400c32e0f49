// The launch of the external schedule tool KALN on the displayed month's
// file, and on the following month's when the week view reached into it.
#include "scheduler/schedule_tool.h"

#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "platform/programs.h"
#include "scheduler/calendar.h"
#include "scheduler/schedule_files.h"
#include "state/program_state.h"

namespace {

bool means_yes(int answer) {
    return answer == ' ' || answer == 'y' || answer == 'Y' || answer == '\n' || answer == '\r';
}

}  // namespace

void launch_schedule_tool() {
    CalendarState& state = calendar_state;
    clear_screen();
    for (;;) {
        char file_name[160];
        schedule_file_name(file_name, sizeof file_name, settings.data_dir, state.year, state.month);
        format_text(run_state.text_buffer, "KALN %d%02d%d %s", state.year, state.month, state.first_day, file_name);
        run_command_line(run_state.text_buffer);

        if (state.days_in_month - state.first_day > 5) return;
        write_coloured("\n次月編集しますか？ ([y]/n) ");
        if (!means_yes(console_read_char())) return;
        state.first_day = 1;
        state.month = static_cast<std::int16_t>(state.month == 12 ? 1 : state.month + 1);
        if (state.month == 1) ++state.year;
    }
}
