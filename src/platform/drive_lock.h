// One VEMRO at a time changes a drive's files. A switch holds the lock of
// every drive it writes on from before it judges what is there until its
// files are in place; a second VEMRO waits a short while for it, then gives
// up without changing anything and names the process that holds it.
//
// The lock is an flock(2) on an open descriptor: the kernel drops it when
// the descriptor is closed, when the process ends however it ends (a kill
// included), and at an exec (the descriptor is close-on-exec), so a lock is
// never left behind. Nothing is written to the drive: MS-DOS never sees a
// lock file. A drive that is a host directory is locked on that directory;
// a drive kept in an image file on the image file, so that two letters on
// two partitions of one image (and two VEMROs mapping it under different
// letters) are one lock; every drive kind is locked through lock_drive.
#pragma once

#include <string>

struct DriveLock {
    int fd = -1;     // the descriptor that holds the lock; -1: none held
    int drive = -1;  // 0 for A:
};

// How long a second VEMRO waits for the lock before it gives up.
inline constexpr int drive_lock_wait_ms = 1000;

// Locks drive (0 for A:) for a switch, waiting up to wait_ms while another
// process holds it. True when the lock is held (or the drive is not mapped:
// nothing there to guard); false with holder set to an English text
// ("another VEMRO, process N, is switching drive A:") or, when the lock
// cannot be taken at all, the host's reason.
bool lock_drive(int drive, DriveLock& lock, std::string& holder, int wait_ms = drive_lock_wait_ms);
// The same on a host file or directory (what lock_drive locks); holder_pid
// is the process that holds it, 0 when it is not known.
bool lock_host_path(const std::string& host_path, DriveLock& lock, long& holder_pid, int wait_ms, int& error);
// Gives the lock up; nothing when none is held.
void unlock_drive(DriveLock& lock);
