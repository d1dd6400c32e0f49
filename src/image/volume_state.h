// The state of an open volume, shared by the files of this folder: the image,
// where the volume lies, the first FAT copy and the directories read so far.
// The caches hold what is on disk; a call that finds the image changed by
// someone else (its size or modification time moved) drops them first.
#pragma once

#include <time.h>

#include <cerrno>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "image/boot_sector.h"
#include "image/image_container.h"
#include "image/image_io.h"
#include "image/partition_table.h"

// Why an inner step failed: an English phrase and an errno value.
struct FatFailure {
    std::string why;
    int number = EIO;
};

inline bool fail_with(FatFailure& failure, int number, const std::string& why) {
    failure.number = number;
    failure.why = why;
    return false;
}

// A directory's slots in memory and where each piece of them lies.
struct Directory {
    std::uint32_t cluster = 0;  // 0: the root directory
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> piece_offsets;  // volume offsets of the root region or of each cluster
    std::uint64_t piece_size = 0;
    std::vector<std::uint32_t> clusters;  // a subdirectory's chain
};

struct FatVolume {
    std::string label;  // the image path as given, first in every error line
    ImageFile file;
    ImageContainer container;
    VolumePlace place;
    std::vector<std::uint8_t> fat;  // the bytes of the first FAT copy that hold the clusters' entries
    bool fat_loaded = false;
    bool copies_checked = false;  // the second copy was compared with the first since loading
    std::map<std::uint32_t, Directory> directories;
    struct timespec seen_time {};
    std::uint64_t seen_size = 0;
    bool stale = false;         // a write failed: what is on disk is no longer known
    bool unflushed = false;     // written since the last fsync
    std::string pending_error;  // a failure after a change took effect, told by the next flush
    int pending_errno = 0;
};

const FatLayout& layout_of(const FatVolume& volume);

// Reads and writes inside the volume (offsets from its first byte); a range
// outside the volume fails before the host is asked.
bool volume_read(FatVolume& volume, std::uint64_t offset, void* buffer, std::size_t size, FatFailure& failure);
bool volume_write(FatVolume& volume, std::uint64_t offset, const void* data, std::size_t size, FatFailure& failure);
bool volume_flush(FatVolume& volume, FatFailure& failure);
// Flushes only when something was written since the last flush.
bool flush_if_needed(FatVolume& volume, FatFailure& failure);
// Brings the caches up to date at the start of a call: reloads the FAT and
// forgets the directories when the image changed behind our back.
bool refresh_volume(FatVolume& volume, FatFailure& failure);
// Remembers the image's size and time after our own writes.
void note_own_writes(FatVolume& volume);

void set_fat_errno(int number);
