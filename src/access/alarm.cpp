// The alarm after three wrong passwords: the user's alarm program, after
// which the program ends with status 1 whatever the alarm's own status; or
// the built-in red warning with the bell, forever, reading no key. The words
// come a few a second, so the alarm sleeps between them as the menu does.
#include "access/alarm.h"

#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "platform/program_end.h"
#include "platform/programs.h"
#include "state/program_state.h"

void raise_alarm() {
    if (settings.alarm_program[0] != '\0') {
        run_command_line(settings.alarm_program);
        end_program(ProgramEnd{EndKind::exit, 1, {}, {}});
    }
    constexpr int word_interval_ms = 200;
    write_coloured("\x1b[31m\n");
    for (;;) {
        write_coloured("\aDENGER!   ");
        delay_ms(word_interval_ms);
    }
}
