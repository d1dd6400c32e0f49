// Drive locks by flock(2) on the drive's root directory, or on the image
// file of a drive kept in a disk image (see the header). Two drive letters
// on one image (two partitions) share its one lock: the second takes a
// duplicate of the first's descriptor, since a second flock of the same
// file from this process would wait for the first.
// The process that holds a lock is found in the kernel's table of locks
// (/proc/locks), by the device and inode of the locked file.
#include "platform/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/machine.h"

namespace {

// The process holding an flock on this file, from /proc/locks; 0 if none
// is listed (or the table cannot be read).
long flock_holder(dev_t device, ino_t inode) {
    std::FILE* table = std::fopen("/proc/locks", "re");
    if (table == nullptr) return 0;
    char line[256];
    long found = 0;
    while (found == 0 && std::fgets(line, sizeof line, table)) {
        char kind[16];
        long pid = 0;
        unsigned major_number = 0, minor_number = 0;
        unsigned long number = 0;
        if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%lu", kind, &pid, &major_number, &minor_number, &number) ==
                5 &&
            std::strcmp(kind, "FLOCK") == 0 && major_number == major(device) && minor_number == minor(device) &&
            number == inode)
            found = pid;
    }
    std::fclose(table);
    return found;
}

// Locks this process holds, by the host path locked.
struct HeldLock {
    std::string path;
    int fd;
};
std::vector<HeldLock> held;

bool share_held_lock(const std::string& path, DriveLock& lock) {
    for (const HeldLock& other : held)
        if (other.path == path) {
            lock.fd = fcntl(other.fd, F_DUPFD_CLOEXEC, 0);
            if (lock.fd < 0) return false;
            held.push_back({path, lock.fd});
            return true;
        }
    return false;
}

void pause_ms(long ms) {
    timespec pause{ms / 1000, ms % 1000 * 1'000'000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
}

}  // namespace

bool lock_host_path(const std::string& host_path, DriveLock& lock, long& holder_pid, int wait_ms, int& error) {
    holder_pid = 0;
    error = 0;
    const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return false;
    }
    constexpr int step_ms = 10;
    for (int waited = 0;; waited += step_ms) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock.fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (waited >= wait_ms) {
            struct stat info;
            if (fstat(fd, &info) == 0) holder_pid = flock_holder(info.st_dev, info.st_ino);
            errno = EWOULDBLOCK;
            break;
        }
        pause_ms(step_ms);
    }
    error = errno;
    close(fd);
    return false;
}

bool lock_drive(int drive, DriveLock& lock, std::string& holder, int wait_ms) {
    lock.drive = drive;
    if (drive < 0 || drive >= 26 || machine.drives.root[drive].empty()) return true;
    long pid = 0;
    int error = 0;
    const std::string& path = machine.drives.root[drive];
    if (share_held_lock(path, lock)) return true;
    if (lock_host_path(path, lock, pid, wait_ms, error)) {
        held.push_back({path, lock.fd});
        return true;
    }
    const char letter = static_cast<char>('A' + drive);
    if (error == EWOULDBLOCK)
        holder = "another VEMRO, process " + (pid > 0 ? std::to_string(pid) : std::string("unknown")) +
                 ", is switching drive " + letter + ":";
    else
        holder = std::string("cannot lock drive ") + letter + ": for the switch: " + std::strerror(error);
    return false;
}

void unlock_drive(DriveLock& lock) {
    std::erase_if(held, [&](const HeldLock& other) { return other.fd == lock.fd; });
    if (lock.fd >= 0) close(lock.fd);  // closing the last descriptor drops the lock
    lock.fd = -1;
}
