// The file services on image drives. A file read is copied whole from the
// volume into a memory file, so the text-mode reader works on it as on a
// host file. A file written is a memory file that goes into the volume whole
// (fat_write: data first, the directory entry in one step, the old chain
// freed last) at each flush and at the close, stamped with the MS-DOS
// clock; until then the volume keeps what it held. Deleting a name that is
// open for writing drops what the open file would have stored, as a host
// file unlinked while open is gone when it is closed. A replace is a whole-
// file write under the live name (its directory entry changes in one
// write, so the live name is never missing), then the source name goes. A change that fails
// part of the way has the volume read again from the image, and counts as
// done when the image holds it after all (only a flush after it failed), so
// that the switch's journal always knows what the image holds.
#include "platform/dos_image_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

#include "common/shift_jis.h"
#include "common/write_all.h"
#include "image/fat_volume.h"
#include "platform/dos_clock.h"
#include "platform/dos_file_handle.h"
#include "platform/dos_paths.h"
#include "platform/drive_images.h"
#include "platform/machine.h"

namespace {

// Image files open for writing, to find them by name.
std::vector<DosFile*> image_files_written;

// Drives whose image has changed since its last flush: a flush with
// nothing to flush costs no fsync.
bool unflushed[26] = {};

bool flush_drive(const ImageName& name);

bool fail_with(int error) {
    errno = error;
    return false;
}

bool fat_failed() { return fail_with(fat_last_errno()); }

// After a change that failed part of the way (a refused write, a failed
// flush), the volume is read again from the image, so that what the drive
// layer sees next is what the image holds. True when the change is there
// after all (its writes went through and only a later flush failed): the
// caller then reports success, as the image holds the new state.
bool failed_change(const ImageName& name, const std::function<bool(FatVolume*)>& took_effect) {
    const int error = fat_last_errno();
    unflushed[name.drive] = true;
    reopen_drive_image(name.drive);
    FatVolume* volume = machine.drives.image[name.drive].volume;
    if (volume && took_effect(volume)) return true;
    return fail_with(error);
}

bool flush_drive(const ImageName& name) {
    std::string error;
    if (!unflushed[name.drive]) return true;
    if (!fat_flush(name.volume, error)) return failed_change(name, [](FatVolume*) { return false; });
    unflushed[name.drive] = false;
    return true;
}

bool holds(FatVolume* volume, const std::string& inside, const std::string& bytes) {
    FatEntry entry;
    std::string now, error;
    return fat_find(volume, inside, entry) && !entry.directory && fat_read(volume, inside, now, error) && now == bytes;
}

bool absent(FatVolume* volume, const std::string& inside) {
    FatEntry entry;
    return !fat_find(volume, inside, entry);
}

// Two names inside one volume that are the same file (case does not count).
bool same_name(const std::string& a, const std::string& b) { return dos_names_match(a.c_str(), b.c_str()); }

// A memory file holding the bytes, positioned at its start or its end.
int memory_file(const std::string& bytes, bool at_end) {
    int fd = memfd_create("vemro-image", MFD_CLOEXEC);
    if (fd < 0) return -1;
    if (!write_all(fd, bytes.data(), bytes.size()) || (!at_end && lseek(fd, 0, SEEK_SET) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool memory_bytes(int fd, std::string& bytes) {
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    bytes.assign(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// A file by its name; false (errno ENOENT) for no name, and for a directory
// unless directories are wanted.
bool find_file(const ImageName& name, FatEntry& entry) {
    if (name.inside.empty() || !fat_find(name.volume, name.inside, entry)) return fail_with(ENOENT);
    return !entry.directory || fail_with(EISDIR);
}

bool writable(const ImageName& name) { return !machine.drives.read_only[name.drive] || fail_with(EROFS); }

}  // namespace

DosFile* image_open_read(const char* path) {
    ImageName name;
    FatEntry entry;
    if (!image_name_of(path, name) || !find_file(name, entry)) return nullptr;
    std::string bytes, error;
    if (!fat_read(name.volume, name.inside, bytes, error)) {
        fat_failed();
        return nullptr;
    }
    return open_descriptor(memory_file(bytes, false), name.drive, false, path);
}

DosFile* image_open_write(const char* path, int flags) {
    ImageName name;
    if (!image_name_of(path, name) || !writable(name)) return nullptr;
    FatEntry entry;
    const bool exists = !name.inside.empty() && fat_find(name.volume, name.inside, entry);
    if (exists && entry.directory) return fail_with(EISDIR), nullptr;
    if (exists && (flags & O_EXCL)) return fail_with(EEXIST), nullptr;
    std::string bytes, error;
    if (exists && !(flags & O_TRUNC) && !fat_read(name.volume, name.inside, bytes, error)) return fat_failed(), nullptr;
    DosFile* file = open_descriptor(memory_file(bytes, true), name.drive, true, path);
    if (!file) return nullptr;
    file->on_image = true;
    file->stored = exists && !(flags & O_TRUNC);  // an append that writes nothing changes nothing
    file->new_only = (flags & O_EXCL) != 0;
    file->inside = name.inside;
    image_files_written.push_back(file);
    return file;
}

bool image_store(DosFile* file, bool flush) {
    if (!file->stored && !file->discarded) {
        ImageName name;
        std::string bytes, error;
        if (!image_name_of(file->path.c_str(), name) || !memory_bytes(file->fd, bytes)) return false;
        const DosDateTime now = dos_now();
        const FatWriteMode mode = file->new_only ? FatWriteMode::create_new : FatWriteMode::create_or_replace;
        unflushed[name.drive] = true;
        if (!fat_write(name.volume, name.inside, bytes, pack_dos_date(now), pack_dos_time(now), mode, error) &&
            !failed_change(name, [&](FatVolume* volume) { return holds(volume, name.inside, bytes); }))
            return false;
        file->stored = true;
        file->new_only = false;  // the name is now its own
    }
    if (!flush) return true;
    ImageName name;
    return image_name_of(file->path.c_str(), name) && flush_drive(name);
}

// Marks a write of the file: the volume no longer holds what it holds.
void image_file_changed(DosFile* file) { file->stored = false; }

void image_file_closing(DosFile* file) { std::erase(image_files_written, file); }

bool image_file_exists(const char* path) {
    ImageName name;
    FatEntry entry;
    return image_name_of(path, name) && find_file(name, entry);
}

bool image_name_exists(const char* path) {
    ImageName name;
    FatEntry entry;
    return image_name_of(path, name) && !name.inside.empty() && fat_find(name.volume, name.inside, entry);
}

bool image_find_file(const char* path, DosDirEntry* entry) {
    ImageName name;
    FatEntry found;
    if (!image_name_of(path, name) || !find_file(name, found)) return false;
    if (entry) {
        entry->date = found.date;
        entry->time = found.time;
        entry->size = found.size;
    }
    return true;
}

bool image_rename(const char* from, const char* to, bool replace) {
    ImageName source, target;
    FatEntry entry;
    if (!image_name_of(from, source) || !image_name_of(to, target) || !writable(source)) return false;
    if (source.drive != target.drive || target.inside.empty()) return fail_with(EXDEV);
    if (!find_file(source, entry)) return false;
    if (same_name(source.inside, target.inside)) return replace || fail_with(EEXIST);
    std::string bytes, old_bytes, error;
    FatEntry old;
    if (!fat_read(source.volume, source.inside, bytes, error)) return fat_failed();
    unflushed[source.drive] = true;
    const bool replacing = replace && fat_find(target.volume, target.inside, old) &&
                           fat_read(target.volume, target.inside, old_bytes, error);
    if (fat_rename(source.volume, source.inside, target.inside, replace, error)) return true;
    // The FAT code replaces in two steps (the file replaced goes first), so a
    // failure between them leaves the new name free: the rename is finished,
    // or else the file replaced is put back, so that the call changed all or
    // nothing.
    return failed_change(source, [&](FatVolume* volume) {
        const bool source_there = !absent(volume, source.inside);
        if (!source_there) return holds(volume, target.inside, bytes);
        if (holds(volume, target.inside, bytes) && !holds(volume, target.inside, old_bytes))
            return fat_delete(volume, source.inside, error);  // copied across directories, not yet removed
        if (!absent(volume, target.inside)) return false;     // as before
        if (fat_rename(volume, source.inside, target.inside, false, error)) return true;
        if (replacing)
            static_cast<void>(
                fat_write(volume, target.inside, old_bytes, old.date, old.time, FatWriteMode::create_new, error));
        return false;
    });
}

bool image_replace(const char* from, const char* to) {
    ImageName source, target;
    FatEntry entry, old;
    if (!image_name_of(from, source) || !image_name_of(to, target) || !writable(source)) return false;
    if (source.drive != target.drive || target.inside.empty()) return fail_with(EXDEV);
    if (!find_file(source, entry)) return false;
    if (same_name(source.inside, target.inside)) return true;  // one file under its own name
    if (fat_find(target.volume, target.inside, old) && old.directory) return fail_with(EISDIR);
    std::string bytes, error;
    if (!fat_read(source.volume, source.inside, bytes, error)) return fat_failed();
    unflushed[source.drive] = true;
    if (!fat_write(target.volume, target.inside, bytes, entry.date, entry.time, FatWriteMode::create_or_replace,
                   error) &&
        !failed_change(target, [&](FatVolume* volume) { return holds(volume, target.inside, bytes); }))
        return false;
    // The live name holds the new bytes: the call has done what it is for.
    // A source name that stays (twice refused) is a leftover the next switch
    // removes, never a reason to report the live name unchanged.
    FatVolume* volume = machine.drives.image[source.drive].volume;
    if (volume && !fat_delete(volume, source.inside, error)) {
        reopen_drive_image(source.drive);
        volume = machine.drives.image[source.drive].volume;
        if (volume && !absent(volume, source.inside)) static_cast<void>(fat_delete(volume, source.inside, error));
    }
    return true;
}

bool image_delete(const char* path) {
    ImageName name;
    if (!image_name_of(path, name) || !writable(name)) return false;
    bool dropped = false;
    for (DosFile* file : image_files_written)
        if (file->drive == name.drive && !file->discarded && same_name(file->inside, name.inside)) {
            dropped = dropped || !file->stored;
            file->discarded = true;
        }
    FatEntry entry;
    if (!find_file(name, entry)) return dropped;  // a new file not stored yet is gone all the same
    std::string error;
    unflushed[name.drive] = true;
    return fat_delete(name.volume, name.inside, error) ||
           failed_change(name, [&](FatVolume* volume) { return absent(volume, name.inside); });
}

int image_permissions(const char* path) {
    ImageName name;
    FatEntry entry;
    struct stat info;
    if (!image_name_of(path, name) || !find_file(name, entry) ||
        stat(machine.drives.root[name.drive].c_str(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 0666);
}

bool image_flush(const char* path) {
    ImageName name;
    return image_name_of(path, name) && flush_drive(name);
}

bool image_keep_under(const char* from, const char* to, const char* scratch) {
    ImageName source, target, spare;
    FatEntry entry, other;
    if (!image_name_of(from, source) || !image_name_of(to, target) || !image_name_of(scratch, spare) ||
        !writable(source))
        return false;
    if (source.drive != target.drive || source.drive != spare.drive) return fail_with(EXDEV);
    if (!find_file(source, entry)) return false;
    if (fat_find(target.volume, target.inside, other) || fat_find(spare.volume, spare.inside, other))
        return fail_with(EEXIST);
    std::string bytes, error;
    if (!fat_read(source.volume, source.inside, bytes, error)) return fat_failed();
    unflushed[source.drive] = true;
    return fat_write(target.volume, target.inside, bytes, entry.date, entry.time, FatWriteMode::create_new, error) ||
           failed_change(target, [&](FatVolume* volume) { return holds(volume, target.inside, bytes); });
}

bool image_name_not_a_file(const char* path) {
    ImageName name;
    FatEntry entry;
    return image_name_of(path, name) && !name.inside.empty() && fat_find(name.volume, name.inside, entry) &&
           entry.directory;
}

bool image_read_bytes(const char* path, std::string& bytes) {
    ImageName name;
    FatEntry entry;
    std::string error;
    return image_name_of(path, name) && find_file(name, entry) &&
           (fat_read(name.volume, name.inside, bytes, error) || fat_failed());
}

bool image_write_bytes(const char* path, const std::string& bytes) {
    ImageName name;
    std::string error;
    const DosDateTime now = dos_now();
    if (!image_name_of(path, name) || !writable(name)) return false;
    unflushed[name.drive] = true;
    const bool written = fat_write(name.volume, name.inside, bytes, pack_dos_date(now), pack_dos_time(now),
                                   FatWriteMode::create_or_replace, error) ||
                         failed_change(name, [&](FatVolume* volume) { return holds(volume, name.inside, bytes); });
    return written && image_name_of(path, name) && flush_drive(name);
}

bool image_overlay_file(const char* path, OverlayFile& file) {
    ImageName name;
    FatEntry entry;
    if (!image_name_of(path, name) || !find_file(name, entry)) return false;
    file = OverlayFile{};
    file.exists = true;
    std::string error;
    if (!fat_read(name.volume, name.inside, file.bytes, error)) return fat_failed();
    DosDateTime stamp;
    stamp.year = 1980 + (entry.date >> 9);
    stamp.month = (entry.date >> 5) & 15;
    stamp.day = entry.date & 31;
    stamp.hour = entry.time >> 11;
    stamp.minute = (entry.time >> 5) & 63;
    stamp.second = (entry.time & 31) * 2;
    const std::int64_t seconds = host_seconds_from_local(stamp);
    file.modified = seconds < 0 ? 0 : static_cast<time_t>(seconds);
    file.permissions = image_permissions(path);
    return true;
}
