// Placeholder: access and audit are built by their own work; this file goes
// when they land.
#include <cstdlib>

#include "access/access_dialog.h"
#include "access/alarm.h"
#include "access/edit_access.h"
#include "access/selection_log.h"

std::int16_t ask_access(int) { return access_cancelled; }
std::int16_t read_line(char*, int, int) { return 1; }
std::int16_t check_edit_access(int) { return 1; }
void log_selection(int, int) {}
void log_timestamp(char* buffer, std::size_t size) { if (size) buffer[0] = '\0'; }
const char* file_base_name(const char* path) { return path; }
void cut_at_line_end(char*) {}
void raise_alarm() { std::exit(1); }
