// Last-write stamps: host times packed for MS-DOS (local time, clamped to
// 1980-2107), the MS-DOS clock's time set on a file the program wrote, as
// MS-DOS stamps files with its own date and time, and one file given
// another's exact host time (the fast-start file its definition file's).
#include "platform/dos_file_stamps.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/dos_clock.h"
#include "platform/dos_file_handle.h"
#include "platform/drive_overlay.h"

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

bool dos_take_exact_time(const char* path, const DosDirEntry& source) {
    if (injected_fault("stamp", path)) return false;
    if (overlay_active()) return false;
    // The clock that stamps what the program writes; the host's own but for
    // a date the program set.
    const DosDateTime clock = dos_now();
    const std::int64_t now_ns =
        host_seconds_from_local(clock) * 1'000'000'000 + static_cast<std::int64_t>(clock.hundredths) * 10'000'000;
    const std::int64_t distance =
        now_ns > source.host_time_ns ? now_ns - source.host_time_ns : source.host_time_ns - now_ns;
    if (distance <= 2'000'000'000) return false;
    ResolvedPath resolved;
    if (!resolve_dos_path(path, false, resolved) || write_protected(resolved.drive) || ambiguous(resolved))
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(source.host_time_ns / 1'000'000'000);
    times[1].tv_nsec = static_cast<long>(source.host_time_ns % 1'000'000'000);
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1'000'000'000;
        --times[1].tv_sec;
    }
    return utimensat(AT_FDCWD, resolved.host.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
