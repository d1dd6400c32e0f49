// The alarm after three wrong passwords: the user's alarm program, after
// which the program ends with status 1 whatever the alarm's own status; or
// the built-in red warning with the bell, forever, reading no key. The words
// come a few a second, so the alarm sleeps between them as the menu does.
#include "access/alarm.h"

#include <algorithm>
#include <string>

#include "common/shift_jis.h"
#include "console/screen_toolkit.h"
#include "platform/command_words.h"
#include "platform/console_services.h"
#include "platform/program_end.h"
#include "platform/program_lookup.h"
#include "platform/programs.h"
#include "state/program_state.h"

namespace {

// The alarm's command line. Its value reached the program upper-cased, so a
// first word that is a path (a host path or one on a drive) names its program
// as the rebooter's name does, found whatever the case of the host's names;
// the rest of the line stays as written.
std::string alarm_command_line(const char* value) {
    std::string line = cut_at_first_line_end(value);  // not const: returned by move
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return line;
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    const std::string word = line.substr(start, end - start);
    std::string host;
    if (find_character(word.c_str(), "/\\:") == nullptr || !find_program(word, host)) return line;
    return line.substr(0, start) + shell_quoted(host) + line.substr(end);
}

}  // namespace

void raise_alarm() {
    if (settings.alarm_program[0] != '\0') {
        run_command_line(alarm_command_line(settings.alarm_program).c_str());
        end_program(ProgramEnd{EndKind::exit, 1, {}, {}});
    }
    constexpr int word_interval_ms = 200;
    write_coloured("\x1b[31m\n");
    for (;;) {
        write_coloured("\aDENGER!   ");
        delay_ms(word_interval_ms);
    }
}
