// Last-write stamps between the host and MS-DOS: a host time as MS-DOS's
// packed date and time, and a written file stamped with the MS-DOS clock.
#pragma once

#include <ctime>

#include "platform/dos_files.h"

// MS-DOS packed date and time of a host time stamp (local time), kept within
// the years MS-DOS can hold.
void pack_host_time(time_t when, DosDirEntry& entry);
// Sets the file's last-write time to the MS-DOS clock's date and time; a
// stamp that cannot be set leaves the host's own.
void stamp_with_dos_clock(int fd);
