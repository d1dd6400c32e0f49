// MS-DOS date and time on the stand-in: civil-calendar arithmetic on local
// milliseconds since 1970-01-01 00:00, with no time zones involved.
#include "platform/dos_clock.h"

#include <ctime>

#include "common/calendar.h"
#include "platform/machine.h"
#include "platform/machine_hooks.h"

namespace {

constexpr std::int64_t ms_per_day = 86'400'000;

// C++ division truncates toward zero, so one is taken off when there is a remainder and the signs
// differ. floor_div(-1, ms_per_day) is -1, not 0: the last millisecond of 1969 belongs to day -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, by
// counting in 400-year eras that begin on March 1.
std::int64_t days_from_civil(int year, int month, int day) {
    // January and February count as the end of the previous year, which puts the leap day last,
    // where it shifts no other month.
    std::int64_t y = month <= 2 ? year - 1 : year;
    std::int64_t era = floor_div(y, 400);
    std::int64_t year_of_era = y - era * 400;
    // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for
    // April, 61 for May.
    std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + day_of_era - 719468;
}

void civil_from_days(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    std::int64_t era = floor_div(days, 146097);
    std::int64_t day_of_era = days - era * 146097;
    // Taking out the leap days first keeps the last day of a leap year from spilling into the
    // next. Day 146096, the era's last, becomes 145999, which gives year 399 and not 400.
    std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t mp = (5 * day_of_year + 2) / 153;
    day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(year_of_era + era * 400 + (month <= 2));
}

}  // namespace

std::int64_t local_ms_from_date_time(const DosDateTime& when) {
    return days_from_civil(when.year, when.month, when.day) * ms_per_day + when.hour * 3'600'000LL +
           when.minute * 60'000LL + when.second * 1000LL + when.hundredths * 10LL;
}

DosDateTime date_time_from_local_ms(std::int64_t ms) {
    DosDateTime when;
    std::int64_t days = floor_div(ms, ms_per_day);
    std::int64_t in_day = ms - days * ms_per_day;
    civil_from_days(days, when.year, when.month, when.day);
    // floor_div keeps the result within 0 to 6 before 1970 too: day -5 gives -1 + 7 = 6, a
    // Saturday.
    when.weekday = static_cast<int>(days + 4 - floor_div(days + 4, 7) * 7);  // 1970-01-01 was a Thursday
    when.hour = static_cast<int>(in_day / 3'600'000);
    when.minute = static_cast<int>(in_day / 60'000 % 60);
    when.second = static_cast<int>(in_day / 1000 % 60);
    when.hundredths = static_cast<int>(in_day % 1000 / 10);
    return when;
}

DosDateTime dos_now() { return date_time_from_local_ms(machine_local_ms() + machine.date_offset_ms); }

// MS-DOS takes the years 1980 to 2099 only.
bool dos_set_date(int year, int month, int day) {
    // The month is checked before days_in_month is asked about it.
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return false;
    std::int64_t shown = machine_local_ms() + machine.date_offset_ms;
    std::int64_t shown_day = floor_div(shown, ms_per_day);
    // The offset moves by whole days, so the time of day stays. It builds on the offset already
    // there, because shown_day includes it.
    machine.date_offset_ms += (days_from_civil(year, month, day) - shown_day) * ms_per_day;
    return true;
}

DosDateSetting dos_date_setting() { return DosDateSetting{machine.date_offset_ms}; }

void dos_restore_date(const DosDateSetting& setting) { machine.date_offset_ms = setting.offset_ms; }

std::uint16_t pack_dos_date(const DosDateTime& when) {
    return static_cast<std::uint16_t>((when.year - 1980) << 9 | when.month << 5 | when.day);
}

// Seconds are halved to fit five bits, so an odd second is lost: 23:59:59 packs to 0xBF7D, which
// reads back as 23:59:58.
std::uint16_t pack_dos_time(const DosDateTime& when) {
    return static_cast<std::uint16_t>(when.hour << 11 | when.minute << 5 | when.second / 2);
}

std::int64_t host_seconds_from_local(const DosDateTime& when) {
    std::tm local{};
    local.tm_year = when.year - 1900;
    local.tm_mon = when.month - 1;
    local.tm_mday = when.day;
    local.tm_hour = when.hour;
    local.tm_min = when.minute;
    local.tm_sec = when.second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}
