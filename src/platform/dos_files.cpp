// MS-DOS file services in text mode over host files. Reads go through a small
// buffer, copy the runs between line ends at once and turn CR LF into "\n"
// up to a Ctrl-Z; writes turn "\n" into CR LF and go straight to the host
// file. A file the program wrote takes, at close, its last-write time from
// the MS-DOS clock, as MS-DOS stamps files with its own date and time.
// machine.faults lets tests fail the n-th operation or fill the disk; a
// write-protected drive refuses everything that writes.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/dos_clock.h"
#include "platform/dos_paths.h"
#include "platform/drive_overlay.h"
#include "platform/machine.h"

struct DosFile {
    int fd = -1;
    int drive = 0;
    bool writing = false;
    bool ended = false;  // end of file, Ctrl-Z or a read error
    // The buffer holds no Ctrl-Z: fill ends the buffered bytes before one.
    // Bytes still to be read of what the file held when it was opened: as on
    // MS-DOS, a handle reads no further, so a file that grows while it is
    // read (written through another handle) still comes to its end.
    off_t unread = 0;
    unsigned char buffer[4096];
    std::size_t position = 0;
    std::size_t length = 0;
    std::string path;  // as the program named it, for the fault observer
};

namespace {

// Counts one file operation; true when this is the one that is to fail.
bool injected_fault(const char* operation, const char* path) {
    FileFaults& faults = machine.faults;
    ++faults.operations;
    if (faults.observe) faults.observe(operation, path);
    return faults.fail_at != 0 && faults.operations == faults.fail_at;
}

bool write_protected(int drive) { return machine.drives.read_only[drive]; }

// Opens a regular host file; anything else (a directory, a device, a pipe)
// is refused without blocking on it.
DosFile* open_descriptor(int fd, int drive, bool writing, const char* path) {
    if (fd < 0) return nullptr;
    struct stat info;
    int status = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
        fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    DosFile* file = new DosFile;
    file->fd = fd;
    file->drive = drive;
    file->writing = writing;
    file->unread = info.st_size;
    file->path = path;
    return file;
}

DosFile* open_host(const ResolvedPath& resolved, int flags, bool writing, const char* path) {
    return open_descriptor(open(resolved.host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666), resolved.drive,
                           writing, path);
}

DosFile* open_for_writing(const char* path, int flags, const char* operation) {
    if (injected_fault(operation, path)) return nullptr;
    if (overlay_active())
        return open_descriptor(overlay_open_write(path, flags), dos_path_drive(path), true, path);
    ResolvedPath resolved;
    if (!resolve_dos_path(path, true, resolved) || write_protected(resolved.drive)) return nullptr;
    return open_host(resolved, flags, true, path);
}

bool fill(DosFile* file) {
    if (file->ended || file->unread <= 0) {
        file->ended = true;
        return false;
    }
    const std::size_t wanted =
        file->unread < static_cast<off_t>(sizeof file->buffer) ? static_cast<std::size_t>(file->unread)
                                                               : sizeof file->buffer;
    ssize_t got;
    do got = read(file->fd, file->buffer, wanted);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        file->ended = true;
        return false;
    }
    file->unread -= got;
    std::size_t length = static_cast<std::size_t>(got);
    if (const void* stop = std::memchr(file->buffer, 0x1A, length)) {
        length = static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - file->buffer);
        file->unread = 0;  // Ctrl-Z ends the file
    }
    file->position = 0;
    file->length = length;
    if (length == 0) file->ended = true;
    return length > 0;
}

int peek_byte(DosFile* file) {
    if (file->position == file->length && !fill(file)) return -1;
    return file->buffer[file->position];
}

// The length of the run of bytes at the start that text mode passes over
// unchanged: up to the first LF or CR.
std::size_t plain_run(const unsigned char* bytes, std::size_t size) {
    std::size_t n = size;
    if (const void* found = std::memchr(bytes, '\n', n))
        n = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
    if (const void* found = std::memchr(bytes, '\r', n))
        n = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
    return n;
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t put = write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// MS-DOS packed date and time of a host time stamp (local time), kept within
// the years MS-DOS can hold.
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

// Sets the file's last-write time to the MS-DOS clock's date and time.
void stamp_with_dos_clock(int fd) {
    const DosDateTime now = dos_now();
    const time_t when = static_cast<time_t>(host_seconds_from_local(now));
    if (when == static_cast<time_t>(-1)) return;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // the access time stays
    times[1].tv_sec = when;
    times[1].tv_nsec = static_cast<long>(now.hundredths) * 10'000'000L;
    futimens(fd, times);  // a stamp that cannot be set leaves the host's own
}

}  // namespace

bool dos_file_exists(const char* path) {
    if (const auto held = overlay_lookup(path)) return held->exists;
    ResolvedPath resolved;
    struct stat info;
    return resolve_dos_path(path, false, resolved) && stat(resolved.host.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

bool dos_find_file(const char* path, DosDirEntry* entry) {
    ResolvedPath resolved;
    struct stat info{};
    if (const auto held = overlay_lookup(path)) {
        if (!held->exists) return false;
        info.st_mtime = held->modified;
        info.st_size = static_cast<off_t>(held->bytes.size());
    } else if (!resolve_dos_path(path, false, resolved) || stat(resolved.host.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return false;
    if (entry) {
        pack_host_time(info.st_mtime, *entry);
        entry->size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(info.st_size);
    }
    return true;
}

DosFile* dos_open_read(const char* path) {
    if (injected_fault("read", path)) return nullptr;
    if (const auto held = overlay_lookup(path)) return open_descriptor(overlay_open_read(path), 0, false, path);
    ResolvedPath resolved;
    if (!resolve_dos_path(path, false, resolved)) return nullptr;
    return open_host(resolved, O_RDONLY, false, path);
}

DosFile* dos_create(const char* path) { return open_for_writing(path, O_WRONLY | O_CREAT | O_TRUNC, "create"); }

DosFile* dos_open_append(const char* path) {
    return open_for_writing(path, O_WRONLY | O_CREAT | O_APPEND, "append");
}

bool dos_read_line(DosFile* file, char* buffer, std::size_t size) {
    if (!file || !buffer || size == 0 || file->writing) return false;
    std::size_t count = 0;
    while (count + 1 < size) {
        if (file->ended || (file->position == file->length && !fill(file))) break;
        // Plain bytes go over in one copy, up to the next LF or CR.
        const unsigned char* start = file->buffer + file->position;
        const std::size_t room = size - 1 - count;
        const std::size_t available = file->length - file->position < room ? file->length - file->position : room;
        const std::size_t plain = plain_run(start, available);
        std::memcpy(buffer + count, start, plain);
        count += plain;
        file->position += plain;
        if (plain == available) continue;
        // An LF, or a CR that is one with the LF behind it, ends the line.
        const char c = static_cast<char>(file->buffer[file->position++]);
        const bool line_end = c == '\n' || peek_byte(file) == '\n';
        if (c == '\r' && line_end) ++file->position;
        buffer[count++] = line_end ? '\n' : c;
        if (line_end) break;
    }
    buffer[count] = '\0';
    return count > 0;
}

bool dos_write_text(DosFile* file, const char* text) {
    if (!file || !text || !file->writing) return false;
    if (injected_fault("write", file->path.c_str()) || write_protected(file->drive)) return false;
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') out += '\r';
        out += *p;
    }
    long& limit = machine.faults.write_limit;
    bool fits = true;
    if (limit >= 0 && out.size() > static_cast<std::size_t>(limit)) {
        out.resize(static_cast<std::size_t>(limit));
        fits = false;
    }
    if (limit >= 0) limit -= static_cast<long>(out.size());
    return write_all(file->fd, out.data(), out.size()) && fits;
}

bool dos_close(DosFile* file) {
    if (!file) return false;
    bool failed = injected_fault("close", file->path.c_str());
    if (file->writing) stamp_with_dos_clock(file->fd);
    overlay_closing(file->fd);
    if (close(file->fd) != 0) failed = true;
    delete file;
    return !failed;
}

bool dos_rename(const char* from, const char* to) {
    if (injected_fault("rename", from)) return false;
    if (overlay_active()) return overlay_rename(from, to);
    ResolvedPath source, target;
    if (!resolve_dos_path(from, false, source) || !resolve_dos_path(to, true, target)) return false;
    if (source.drive != target.drive || write_protected(source.drive)) return false;
    if (target.exists) return false;  // MS-DOS refuses a name that exists, in any case
    struct stat info;
    if (lstat(source.host.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    // No-replace keeps a target that appeared meanwhile; not every file system has it.
    if (renameat2(AT_FDCWD, source.host.c_str(), AT_FDCWD, target.host.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    return std::rename(source.host.c_str(), target.host.c_str()) == 0;
}

bool dos_delete(const char* path) {
    if (injected_fault("delete", path)) return false;
    if (overlay_active()) return overlay_delete(path);
    ResolvedPath resolved;
    if (!resolve_dos_path(path, false, resolved) || write_protected(resolved.drive)) return false;
    struct stat info;
    if (lstat(resolved.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return unlink(resolved.host.c_str()) == 0;
}

int dos_current_drive() { return machine.drives.current; }

bool dos_host_path(const char* path, std::string& host_path) {
    ResolvedPath resolved;
    if (!resolve_dos_path(path, true, resolved)) return false;
    host_path = resolved.host;
    return true;
}
