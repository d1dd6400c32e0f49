// The append-only selection log: one line per switch or refused access,
// each written whole or not at all. A log that cannot be opened or written
// is passed over: the switch or the alarm that follows must not be stopped
// by it.
#include "access/selection_log.h"

#include <cstring>

#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "common/text.h"
#include "platform/dos_clock.h"
#include "platform/dos_files.h"
#include "state/program_state.h"

namespace {

constexpr const char* weekday_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

void log_timestamp(char* buffer, std::size_t size) {
    const DosDateTime now = dos_now();
    const int weekday = now.weekday >= 0 && now.weekday < 7 ? now.weekday : 0;
    const int month = now.month >= 1 && now.month <= 12 ? now.month : 1;
    format_text(buffer, size, "%s %s %02d %02d:%02d:%02d %4d", weekday_names[weekday], month_names[month - 1], now.day,
                now.hour, now.minute, now.second, now.year);
}

const char* file_base_name(const char* path) {
    const char* last = find_last_character(path, "\\");
    return last ? last + 1 : path;
}

void log_selection(int entry, int refused) {
    // Names and user names come from the definition file: no more readable than it.
    DosFile* log = dos_open_append(paths.log_path, paths.definition_path);
    if (!log) return;

    char stamp[32];
    log_timestamp(stamp, sizeof stamp);
    cut_at_line_end(run_state.user_name);
    char line[256];
    format_text(line, "%s [%c] %-12s %s  %s\n", stamp, 'A' + entry, file_base_name(paths.definition_path),
                refused == 0 ? "Regular." : "Caution!", run_state.user_name);
    // A line goes whole or not at all: should the disk fill in the middle
    // of it, the file is cut back to where it ended, so that no torn line
    // has the next one glued to it. Either way the switch or alarm goes on.
    const long long length = dos_file_length(log);
    const bool whole = dos_write_text(log, line) && dos_flush(log);
    if (!whole && length >= 0) static_cast<void>(dos_cut_back(log, length));
    dos_close(log);
}
