// MS-DOS date and time on the stand-in: local time from the attached clock
// plus an in-process date offset. Setting the date moves only that offset;
// the host clock is never touched.
#pragma once

#include <cstdint>

struct DosDateTime {
    int year = 1980;
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    int weekday = 2;  // 0 Sunday to 6 Saturday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

DosDateTime dos_now();
// Sets the system date (the time of day stays); false for an impossible date.
bool dos_set_date(int year, int month, int day);
// The system date as set, to be put back exactly by dos_restore_date: even
// where the date cannot be set again (a host date before 1980), or the day
// changed meanwhile.
struct DosDateSetting {
    std::int64_t offset_ms = 0;
};
DosDateSetting dos_date_setting();
void dos_restore_date(const DosDateSetting& setting);

// Local milliseconds since 1970-01-01 00:00 for a date and time, and back.
std::int64_t local_ms_from_date_time(const DosDateTime& when);
DosDateTime date_time_from_local_ms(std::int64_t ms);

// The host's time (seconds since the epoch) of a local date and time, as the
// host's own clock and file stamps count it; -1 when it has none.
std::int64_t host_seconds_from_local(const DosDateTime& when);

// MS-DOS packed forms: date bits 15-9 year - 1980, 8-5 month, 4-0 day;
// time bits 15-11 hour, 10-5 minute, 4-0 second / 2.
std::uint16_t pack_dos_date(const DosDateTime& when);
std::uint16_t pack_dos_time(const DosDateTime& when);
