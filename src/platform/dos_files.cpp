// MS-DOS file services in text mode over host files: opening, reading lines,
// writing text, flushing and closing. Reads go through a small buffer, copy
// the runs between line ends at once and turn CR LF into "\n" up to a
// Ctrl-Z; writes turn "\n" into CR LF into a buffer of the file that goes to
// the host when it is full, at a flush and at the close. A buffer the host
// refuses fails the write, flush or close that handed it over, and every
// later one of that file. Bytes written reach the host before anything looks
// at files (an open, a directory search, a copy or a comparison), and before
// another handle of the same file writes, so what the host holds is always
// what unbuffered writes would have left. A file the program wrote takes, at
// close, its last-write time from the MS-DOS clock. A write-protected drive
// refuses everything that writes.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_file_handle.h"
#include "platform/dos_file_stamps.h"
#include "platform/dos_image_files.h"
#include "platform/dos_paths.h"
#include "platform/drive_images.h"
#include "platform/drive_overlay.h"
#include "platform/machine.h"

namespace {

// The permissions a file made from mode_source may have; 0666 without one.
int permissions_from(const char* mode_source) {
    const int source = mode_source ? dos_permissions(mode_source) : -1;
    return source < 0 ? 0666 : permissions_no_wider(source, 0666);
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
    if (drive_is_image(dos_path_drive(path))) return image_open_write(path, flags);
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

}  // namespace

DosFile* dos_open_read(const char* path) {
    if (injected_fault("read", path)) return nullptr;
    hand_over_all();  // the reader finds everything written so far
    if (const auto held = overlay_lookup(path)) return open_descriptor(overlay_open_read(path), 0, false, path);
    if (drive_is_image(dos_path_drive(path))) return image_open_read(path);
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

DosFile* dos_create_new(const char* path, int permissions) {
    return open_for_writing(path, O_WRONLY | O_CREAT | O_EXCL, "create", permissions);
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
    hand_over_others(file);
    if (file->on_image) image_file_changed(file);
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

bool dos_flush(DosFile* file) {
    if (!file || !file->writing) return false;
    if (injected_fault("flush", file->path.c_str())) return false;
    if (!hand_over(file)) return refused(file);
    if (file->on_image) return image_store(file, true);
    return fsync(file->fd) == 0;
}

long long dos_file_length(DosFile* file) {
    if (!file) return -1;
    if (file->writing) hand_over(file);
    struct stat info;
    return fstat(file->fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

bool dos_cut_back(DosFile* file, long long length) {
    if (!file || !file->writing || length < 0) return false;
    file->output_length = 0;
    return ftruncate(file->fd, static_cast<off_t>(length)) == 0;
}

bool dos_close(DosFile* file) {
    if (!file) return false;
    bool failed = injected_fault("close", file->path.c_str());
    if (file->writing) {
        hand_over(file);
        forget_written(file);
        if (file->on_image) {
            if (!file->output_failed && !image_store(file, false)) failed = true;
            image_file_closing(file);
        } else {
            stamp_with_dos_clock(file->fd);
        }
    }
    overlay_closing(file->fd);
    if (close(file->fd) != 0) failed = true;
    const bool handed_over = !file->output_failed;
    const int error = file->output_error;
    delete file;
    if (!handed_over) errno = error;
    return !failed && handed_over;
}

const char* dos_file_name(const DosFile* file) { return file ? file->path.c_str() : ""; }
