// Opening and closing a volume, the calls' common frame (refresh the caches,
// turn an inner failure into one English line), the volume's bounded reads
// and writes, and the flush.
#include "image/fat_volume.h"

#include <sys/stat.h>

#include "image/fat_table.h"
#include "image/volume_state.h"

namespace {

// Holds the errno of the last failed call, one value shared by all volumes. fat_open and fat_flush
// set it only when they fail and leave it alone on success, so it means something only right after
// a failure. The inner functions below pass their number and reason up in a FatFailure instead.
int last_errno = 0;

// FDI and HDI share one container kind, so the name follows what was found inside: a single volume
// filling the disk is called FDI, a volume taken from a partition table HDI.
const char* container_name(const FatVolume& volume) {
    switch (volume.container.kind) {
        case ContainerKind::nhd: return "NHD";
        case ContainerKind::fdi_hdi: return volume.place.whole_disk ? "FDI" : "HDI";
        case ContainerKind::raw: break;
    }
    return "raw image";
}

bool stat_image(const FatVolume& volume, struct stat& status) { return fstat(volume.file.fd, &status) == 0; }

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

void set_fat_errno(int number) { last_errno = number; }
int fat_last_errno() { return last_errno; }

const FatLayout& layout_of(const FatVolume& volume) { return volume.place.layout; }

// offset counts from the start of the volume; the volume's place in the file is added only after
// the range check.
bool volume_read(FatVolume& volume, std::uint64_t offset, void* buffer, std::size_t size, FatFailure& failure) {
    const FatLayout& l = layout_of(volume);
    // Subtracting avoids a sum that could wrap. In a volume of 1200 bytes, 500 bytes at offset
    // 1000 are refused because only 200 remain. The first test must stay first, or the unsigned
    // subtraction itself could wrap.
    if (offset > l.volume_size || size > l.volume_size - offset)
        return fail_with(failure, EIO, "a read past the end of the volume was refused");
    return image_read(volume.file, volume.place.offset + offset, buffer, size, failure.why, failure.number);
}

bool volume_write(FatVolume& volume, std::uint64_t offset, const void* data, std::size_t size, FatFailure& failure) {
    const FatLayout& l = layout_of(volume);
    if (offset > l.volume_size || size > l.volume_size - offset)
        return fail_with(failure, EIO, "a write past the end of the volume was refused");
    // Set before the write, since a write that fails may already have changed part of its range.
    volume.unflushed = true;
    if (image_write(volume.file, volume.place.offset + offset, data, size, failure.why, failure.number)) return true;
    // After a failed write the cached FAT and directories may differ from the file; stale makes
    // the next refresh_volume read them again.
    volume.stale = true;
    return false;
}

bool volume_flush(FatVolume& volume, FatFailure& failure) {
    // On failure unflushed stays set, so flush_if_needed and fat_close will try again.
    if (!image_flush(volume.file, failure.why, failure.number)) {
        volume.stale = true;
        return false;
    }
    volume.unflushed = false;
    return true;
}

bool flush_if_needed(FatVolume& volume, FatFailure& failure) {
    return !volume.unflushed || volume_flush(volume, failure);
}

// Records the file's time and size after the volume's own writes, so that refresh_volume does not
// take them for a change from outside. If fstat fails the old values stay, which costs at most a
// needless reload.
void note_own_writes(FatVolume& volume) {
    struct stat status {};
    if (!stat_image(volume, status)) return;
    volume.seen_time = status.st_mtim;
    volume.seen_size = static_cast<std::uint64_t>(status.st_size);
}

// Keeps the caches while the file's size and modification time are those last seen, and reloads
// otherwise. A failed refresh leaves stale and the seen values as they were, so the next call does
// not mistake the old state for a current one.
bool refresh_volume(FatVolume& volume, FatFailure& failure) {
    struct stat status {};
    if (!stat_image(volume, status)) return fail_with(failure, errno, "the image cannot be examined");
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (!volume.stale && volume.fat_loaded && size == volume.seen_size && same_time(status.st_mtim, volume.seen_time))
        return true;
    volume.directories.clear();
    // Must come before the reload, because image_read checks its ranges against this size.
    volume.file.size = size;
    if (volume.place.offset > size || layout_of(volume).volume_size > size - volume.place.offset)
        return fail_with(failure, EIO, "the image file has become shorter than its volume");
    if (!load_fat(volume, failure)) return false;
    volume.stale = false;
    volume.seen_size = size;
    // This is the time taken before the FAT was read, so a later modification time shows up as a
    // difference at the next call.
    volume.seen_time = status.st_mtim;
    return true;
}

// The caller owns the returned volume and gives it back to fat_close.
FatVolume* fat_open(const std::string& image_path, int partition, bool writable, std::string& error) {
    auto* volume = new FatVolume;
    volume->label = image_path;
    std::string why;
    int number = EIO;
    // Each step needs the result of the one before, and && stops at the first failure, whose
    // reason and number are the ones reported.
    bool ok = open_image_file(image_path, writable, volume->file, why, number) &&
              detect_container(volume->file, volume->container, why, number) &&
              locate_fat_volume(volume->file, volume->container, partition, volume->place, why, number);
    if (ok) {
        FatFailure failure;
        ok = refresh_volume(*volume, failure);
        if (!ok) {
            why = failure.why;
            number = failure.number;
        }
    }
    if (ok) return volume;
    error = image_path + ": " + why;
    set_fat_errno(number);
    // Also works when the file was never opened: its descriptor is then still -1, which
    // close_image_file skips.
    fat_close(volume);
    return nullptr;
}

void fat_close(FatVolume* volume) {
    if (!volume) return;
    if (volume->unflushed) {
        FatFailure ignored;  // the caller flushed where it mattered; this only hurries the rest
        volume_flush(*volume, ignored);
    }
    close_image_file(volume->file);
    delete volume;
}

// The descriptor still belongs to the volume and is valid only until fat_close.
int fat_image_descriptor(const FatVolume* volume) { return volume->file.fd; }

std::string fat_describe(const FatVolume* volume) {
    const FatLayout& l = layout_of(*volume);
    std::string text = container_name(*volume);
    if (!volume->place.where.empty()) text += ", " + volume->place.where;
    text += ", FAT" + std::to_string(l.fat_bits) + ", " + std::to_string(l.bytes_per_sector) + "-byte sectors";
    return text;
}

bool fat_flush(FatVolume* volume, std::string& error) {
    // An error kept from earlier is reported once and cleared. That call returns without flushing;
    // the next one goes on to the fsync.
    if (!volume->pending_error.empty()) {
        error = volume->label + ": " + volume->pending_error;
        set_fat_errno(volume->pending_errno);
        volume->pending_error.clear();
        return false;
    }
    FatFailure failure;
    if (volume_flush(*volume, failure)) return true;
    error = volume->label + ": " + failure.why;
    set_fat_errno(failure.number);
    return false;
}
