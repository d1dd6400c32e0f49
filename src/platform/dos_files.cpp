// MS-DOS file services in text mode over host files. Reads go through a small
// buffer, copy the runs between line ends at once and turn CR LF into "\n"
// up to a Ctrl-Z; writes turn "\n" into CR LF into a buffer of the file
// that goes to the host when it is full, at a flush and at the close. A
// buffer the host refuses fails the write, flush or close that handed it
// over, and every later one of that file. Bytes written reach the host before
// anything looks at files (an open, a directory search, a copy or a
// comparison), and before another handle of the same file writes, so what
// the host holds is always what unbuffered writes would have left. A file the program wrote takes, at close, its
// last-write time from the MS-DOS clock, as MS-DOS stamps files with its own date and time. machine.faults lets tests
// fail the n-th operation or fill the disk; a write-protected drive refuses everything that writes.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/write_all.h"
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
    // Written text not yet handed to the host file; once the host refused
    // some, the file's writes, flush and close all fail.
    char output[8192];
    std::size_t output_length = 0;
    bool output_failed = false;
    int output_error = 0;  // errno of the refusal
    dev_t device = 0;      // the host file, to find other handles of it
    ino_t inode = 0;
};

namespace {

// Counts one file operation; true when this is the one that is to fail
// (machine.faults, which only tests and the test build set).
bool injected_fault(const char* operation, const char* path) {
    FileFaults& faults = machine.faults;
    ++faults.operations;
    if (faults.observe) faults.observe(operation, path);
    return faults.fail_at != 0 && faults.operations == faults.fail_at;
}

bool write_protected(int drive) { return machine.drives.read_only[drive]; }

// A name with two host spellings: nothing that writes may pick one of them.
bool ambiguous(const ResolvedPath& resolved) {
    std::string first, second;
    return host_name_clash(resolved, first, second);
}

// The permissions a file made from mode_source may have; 0666 without one.
int permissions_from(const char* mode_source) {
    const int source = mode_source ? dos_permissions(mode_source) : -1;
    return source < 0 ? 0666 : permissions_no_wider(source, 0666);
}

// Files open for writing, whose buffers may hold text the host has not got.
std::vector<DosFile*> files_written;

// Hands the file's buffered text to the host; false once the host refused
// any of the file's text.
bool hand_over(DosFile* file) {
    if (file->output_length > 0 && !write_all(file->fd, file->output, file->output_length)) {
        file->output_failed = true;
        file->output_error = errno;
    }
    file->output_length = 0;
    return !file->output_failed;
}

// Fails an operation for the file's refused text, with the host's reason.
bool refused(const DosFile* file) {
    errno = file->output_error;
    return false;
}

// Before anything reads or opens files: every buffer goes to the host. A
// refusal is kept by its file, whose next write, flush or close reports it.
void hand_over_all() {
    for (DosFile* file : files_written) hand_over(file);
}

// The end of the program closes every file, and a child process starts
// with empty buffers: before either, what is buffered goes to the host.
void hand_over_at_exit_and_fork() {
    static const bool registered =
        std::atexit(hand_over_all) == 0 && pthread_atfork(hand_over_all, nullptr, nullptr) == 0;
    static_cast<void>(registered);
}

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
    file->device = info.st_dev;
    file->inode = info.st_ino;
    if (writing) {
        hand_over_at_exit_and_fork();
        files_written.push_back(file);
    }
    return file;
}

DosFile* open_host(const ResolvedPath& resolved, int flags, bool writing, const char* path, int permissions = 0666) {
    return open_descriptor(
        open(resolved.host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(permissions)), resolved.drive,
        writing, path);
}

// Opens for writing; a file that stood already is narrowed to permissions
// (never widened), a new one is created with them (and the umask).
DosFile* open_for_writing(const char* path, int flags, const char* operation, int permissions = 0666) {
    if (injected_fault(operation, path)) return nullptr;
    hand_over_all();  // a truncate or an append comes after what was written
    if (overlay_active()) return open_descriptor(overlay_open_write(path, flags), dos_path_drive(path), true, path);
    ResolvedPath resolved;
    if (!resolve_dos_path(path, true, resolved) || write_protected(resolved.drive) || ambiguous(resolved))
        return nullptr;
    DosFile* file = open_host(resolved, flags, true, path, permissions);
    struct stat info;
    if (file && fstat(file->fd, &info) == 0 && (info.st_mode & 0777 & ~static_cast<mode_t>(permissions)) != 0)
        fchmod(file->fd, info.st_mode & 07777 & static_cast<mode_t>(permissions));  // narrowing is best effort
    return file;
}

bool fill(DosFile* file) {
    if (file->ended || file->unread <= 0) {
        file->ended = true;
        return false;
    }
    const std::size_t wanted = file->unread < static_cast<off_t>(sizeof file->buffer)
                                   ? static_cast<std::size_t>(file->unread)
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
    return resolve_dos_path(path, false, resolved) && stat(resolved.host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool dos_find_file(const char* path, DosDirEntry* entry) {
    hand_over_all();  // the size counts everything written
    ResolvedPath resolved;
    struct stat info {};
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
    hand_over_all();  // the reader finds everything written so far
    if (const auto held = overlay_lookup(path)) return open_descriptor(overlay_open_read(path), 0, false, path);
    ResolvedPath resolved;
    if (!resolve_dos_path(path, false, resolved)) return nullptr;
    return open_host(resolved, O_RDONLY, false, path);
}

DosFile* dos_create(const char* path, const char* mode_source) {
    return open_for_writing(path, O_WRONLY | O_CREAT | O_TRUNC, "create", permissions_from(mode_source));
}

DosFile* dos_open_append(const char* path, const char* mode_source) {
    return open_for_writing(path, O_WRONLY | O_CREAT | O_APPEND, "append", permissions_from(mode_source));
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
    // Another handle of the same host file hands its text over first, so
    // the host gets both in the order they were written.
    for (DosFile* other : files_written)
        if (other != file && other->device == file->device && other->inode == file->inode) hand_over(other);
    long& limit = machine.faults.write_limit;  // a full disk in tests: what fits, then no more
    for (const char* p = text; *p; ++p) {
        for (int i = *p == '\n' ? 0 : 1; i < 2; ++i) {
            if (limit == 0) return false;
            if (limit > 0) --limit;
            if (file->output_length == sizeof file->output && !hand_over(file)) return refused(file);
            file->output[file->output_length++] = i == 0 ? '\r' : *p;
        }
    }
    if (file->output_failed) return refused(file);
    return true;
}

bool dos_close(DosFile* file) {
    if (!file) return false;
    bool failed = injected_fault("close", file->path.c_str());
    if (file->writing) {
        hand_over(file);
        std::erase(files_written, file);
        stamp_with_dos_clock(file->fd);
    }
    overlay_closing(file->fd);
    if (close(file->fd) != 0) failed = true;
    const bool handed_over = !file->output_failed;
    const int error = file->output_error;
    delete file;
    if (!handed_over) errno = error;
    return !failed && handed_over;
}

bool dos_rename(const char* from, const char* to) {
    if (injected_fault("rename", from)) return false;
    if (overlay_active()) return overlay_rename(from, to);
    ResolvedPath source, target;
    if (!resolve_dos_path(from, false, source) || !resolve_dos_path(to, true, target)) return false;
    if (source.drive != target.drive || write_protected(source.drive)) return false;
    if (target.exists) return false;  // MS-DOS refuses a name that exists, in any case
    if (ambiguous(source)) return false;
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
    if (!resolve_dos_path(path, false, resolved) || write_protected(resolved.drive) || ambiguous(resolved))
        return false;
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

// Host additions for the boot switch.

namespace {

std::string directory_of(const std::string& host) {
    const std::size_t slash = host.rfind('/');
    return slash == std::string::npos ? std::string(".") : host.substr(0, slash);
}

bool fsync_path(const std::string& host, int flags) {
    const int fd = open(host.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = fsync(fd) == 0;
    return close(fd) == 0 && flushed;
}

// A byte copy of from under scratch (its permissions and stamp kept), flushed
// and then renamed to to; scratch is gone afterwards either way.
bool copy_under(const std::string& from, const std::string& to, const std::string& scratch) {
    struct stat info;
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = fstat(in, &info) == 0
                        ? open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0666)
                        : -1;
    bool copied = out >= 0;
    char buffer[8192];
    while (copied) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        copied = write_all(out, buffer, static_cast<std::size_t>(got));
    }
    close(in);
    if (out < 0) return false;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    copied = copied && futimens(out, times) == 0 && fsync(out) == 0;
    copied = close(out) == 0 && copied;
    if (copied && renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    unlink(scratch.c_str());
    return false;
}

bool same_bytes(const std::string& a, const std::string& b) {
    const int x = open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int y = open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = x >= 0 && y >= 0;
    char left[4096], right[4096];
    while (same) {
        const ssize_t got = read(x, left, sizeof left);
        if (got < 0 || static_cast<std::size_t>(got) > sizeof right) {
            same = false;
            break;
        }
        ssize_t other = 0;
        while (other < got) {
            const ssize_t more = read(y, right + other, static_cast<std::size_t>(got - other));
            if (more <= 0) break;
            other += more;
        }
        same = other == got && std::memcmp(left, right, static_cast<std::size_t>(got)) == 0;
        if (got == 0) break;
    }
    if (same) same = read(y, right, 1) == 0;  // the second file has no more bytes
    if (x >= 0) close(x);
    if (y >= 0) close(y);
    return same;
}

}  // namespace

int dos_permissions(const char* path) {
    if (overlay_active()) return overlay_permissions(path);
    ResolvedPath resolved;
    struct stat info;
    if (!resolve_dos_path(path, false, resolved) || stat(resolved.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<int>(info.st_mode & 0666);
}

int permissions_no_wider(int source_a, int source_b) { return (source_a & source_b & 0066) | 0600; }

DosFile* dos_create_new(const char* path, int permissions) {
    return open_for_writing(path, O_WRONLY | O_CREAT | O_EXCL, "create", permissions);
}

bool dos_flush(DosFile* file) {
    if (!file || !file->writing) return false;
    if (injected_fault("flush", file->path.c_str())) return false;
    if (!hand_over(file)) return refused(file);
    return fsync(file->fd) == 0;
}

bool dos_flush_directory(const char* path) {
    if (injected_fault("flush", path)) return false;
    ResolvedPath resolved;
    if (!resolve_dos_path(path, true, resolved)) return false;
    return fsync_path(directory_of(resolved.host), O_RDONLY | O_DIRECTORY);
}

bool dos_keep_under(const char* from, const char* to, const char* scratch) {
    if (injected_fault("link", from)) return false;
    hand_over_all();  // a copy takes everything written
    if (overlay_active()) return overlay_link(from, to);
    ResolvedPath source, target, spare;
    if (!resolve_dos_path(from, false, source) || !resolve_dos_path(to, true, target) ||
        !resolve_dos_path(scratch, true, spare))
        return false;
    if (source.drive != target.drive || write_protected(source.drive) || target.exists || spare.exists ||
        ambiguous(source))
        return false;
    struct stat info;
    if (lstat(source.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (!machine.drives.no_links[source.drive]) {
        if (link(source.host.c_str(), target.host.c_str()) == 0) return true;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return false;
    }
    return copy_under(source.host, target.host, spare.host);
}

bool dos_replace(const char* from, const char* to) {
    if (injected_fault("rename", from)) return false;
    if (overlay_active()) return overlay_replace(from, to);
    ResolvedPath source, target;
    if (!resolve_dos_path(from, false, source) || !resolve_dos_path(to, true, target)) return false;
    if (source.drive != target.drive || write_protected(source.drive) || ambiguous(source) || ambiguous(target))
        return false;
    struct stat info;
    if (lstat(source.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (target.exists && (lstat(target.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) return false;
    return std::rename(source.host.c_str(), target.host.c_str()) == 0;
}

bool dos_same_contents(const char* a, const char* b) {
    hand_over_all();
    if (overlay_active()) return overlay_same_contents(a, b);
    ResolvedPath first, second;
    struct stat x, y;
    if (!resolve_dos_path(a, false, first) || !resolve_dos_path(b, false, second) ||
        stat(first.host.c_str(), &x) != 0 || stat(second.host.c_str(), &y) != 0 || !S_ISREG(x.st_mode) ||
        !S_ISREG(y.st_mode))
        return false;
    if (x.st_dev == y.st_dev && x.st_ino == y.st_ino) return true;
    return x.st_size == y.st_size && same_bytes(first.host, second.host);
}

bool dos_name_not_a_file(const char* path) {
    if (overlay_lookup(path)) return false;
    ResolvedPath resolved;
    struct stat info;
    return resolve_dos_path(path, true, resolved) && resolved.exists &&
           (lstat(resolved.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode));
}

bool dos_name_clash(const char* path, std::string& first, std::string& second) {
    ResolvedPath resolved;
    return resolve_dos_path(path, true, resolved) && host_name_clash(resolved, first, second);
}

const char* dos_file_name(const DosFile* file) { return file ? file->path.c_str() : ""; }
