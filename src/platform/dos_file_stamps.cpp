// Last-write stamps: host times packed for MS-DOS (local time, clamped to
// 1980-2107), and the MS-DOS clock's time set on a file the program wrote, as
// MS-DOS stamps files with its own date and time.
#include "platform/dos_file_stamps.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/dos_clock.h"

void pack_host_time(time_t when, DosDirEntry& entry) {
    struct tm local;
    if (!localtime_r(&when, &local)) local = {};
    DosDateTime stamp;
    stamp.year = local.tm_year + 1900;
    stamp.month = local.tm_mon + 1;
    stamp.day = local.tm_mday;
    stamp.hour = local.tm_hour;
    stamp.minute = local.tm_min;
    stamp.second = local.tm_sec;
    if (stamp.year < 1980) stamp = DosDateTime{};
    if (stamp.year > 2107) stamp = DosDateTime{2107, 12, 31, 0, 23, 59, 59, 0};
    entry.date = pack_dos_date(stamp);
    entry.time = pack_dos_time(stamp);
}

void stamp_with_dos_clock(int fd) {
    const DosDateTime now = dos_now();
    const time_t when = static_cast<time_t>(host_seconds_from_local(now));
    if (when == static_cast<time_t>(-1)) return;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // the access time stays
    times[1].tv_sec = when;
    times[1].tv_nsec = static_cast<long>(now.hundredths) * 10'000'000L;
    futimens(fd, times);
}
