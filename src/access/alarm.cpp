// The alarm after three wrong passwords: the user's alarm program, after
// which the program ends with status 1 whatever the alarm's own status; or
// the built-in red warning with the bell, forever, reading no key. The words
// come as fast as the display shows them: a screenful of words and one more
// (so the row being written moves on from frame to frame), then a frame of
// the display, in which the terminal is brought up to date at the pace the
// terminal takes its output and the bell rings as its limiter allows. The
// program sleeps in the frame, so the endless alarm costs little.
#include "access/alarm.h"

#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "platform/program_end.h"
#include "platform/programs.h"
#include "state/program_state.h"

void raise_alarm() {
    if (settings.alarm_program[0] != '\0') {
        run_program_line(settings.alarm_program);
        end_program(ProgramEnd{EndKind::exit, 1, {}, {}});
    }
    constexpr int word_columns = 10;  // "DENGER!" and three blanks
    write_coloured("\x1b[31m\n");
    for (;;) {
        const int words = screen_columns / word_columns * screen_rows() + 1;
        for (int i = 0; i < words; ++i) write_coloured("\aDENGER!   ");
        delay_ms(display_frame_ms);
    }
}
