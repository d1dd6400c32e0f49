// The Gregorian calendar's month lengths and the Japanese weekday names.
#pragma once

inline bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days of the month; 31 for a month outside 1 to 12.
inline int days_in_month(int year, int month) {
    constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

// Sunday first, as MS-DOS counts the weekday.
constexpr const char* weekday_names[7] = {"日", "月", "火", "水", "木", "金", "土"};
