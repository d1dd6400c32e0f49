// The append-only selection log VEMRO.LOG.
#pragma once

#include <cstddef>

void log_selection(int entry, int refused);
// "Www Mmm DD hh:mm:ss YYYY" of the MS-DOS clock, no line end.
void log_timestamp(char* buffer, std::size_t size);
// The text after the last backslash of path (the whole path without one).
const char* file_base_name(const char* path);
