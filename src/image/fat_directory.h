// Directories: 8.3 names in their on-disk form, the 32-byte entries, the
// directories read into memory, paths from the root, and free slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/fat_volume.h"
#include "image/volume_state.h"

constexpr std::size_t entry_bytes = 32;
using ShortName = std::uint8_t[11];

// The 11-byte form of name ("CONFIG.SYS" -> "CONFIG  SYS"), upper-cased as
// MS-DOS writes it, a leading 0xE5 stored as 0x05. strict: only a valid 8.3
// name for a new entry; otherwise any name that fits (for finding).
bool short_name(const std::string& name, bool strict, ShortName out);
// "NAME.EXT" of an entry; 0x05 read back as 0xE5.
std::string entry_name(const std::uint8_t* entry);
FatEntry entry_info(const std::uint8_t* entry);
std::uint32_t entry_cluster(const std::uint8_t* entry);
// A slot that holds a file or directory (not free, deleted, a long name or a label).
bool is_live_entry(const std::uint8_t* entry);
bool is_end_of_directory(const std::uint8_t* entry);

// The directory that starts at cluster (0: the root), from the cache or read.
bool load_directory(FatVolume& volume, std::uint32_t cluster, Directory*& directory, FatFailure& failure);
std::size_t slot_count(const Directory& directory);
const std::uint8_t* slot(const Directory& directory, std::size_t index);
// Writes one slot (and the cache); a slot is never split between two writes.
bool write_slot(FatVolume& volume, Directory& directory, std::size_t index, const std::uint8_t* entry,
                FatFailure& failure);
// Writes the cached bytes of count slots from first in one write; they lie in one piece.
bool write_slot_range(FatVolume& volume, Directory& directory, std::size_t first, std::size_t count,
                      FatFailure& failure);
// True when slots a and b lie in one sector of the volume (one write changes both or neither).
bool in_one_sector(const FatVolume& volume, const Directory& directory, std::size_t a, std::size_t b);
// The live slot named name; false when there is none.
bool find_slot(const Directory& directory, const ShortName name, std::size_t& index);
// True when a live slot after index bears the same name as the one at index
// (a damaged directory: a change would leave the other one under the name).
bool named_again(const Directory& directory, std::size_t index);
// A free slot, adding a cleared cluster to a full subdirectory (ENOSPC for a full root).
bool free_slot(FatVolume& volume, Directory& directory, std::size_t& index, FatFailure& failure);
// Marks the long-name slots right before index deleted, in one write, and
// flushes them: a short entry without its long name is whole; a long name
// without its entry, or partly deleted, is not.
bool delete_long_name(FatVolume& volume, Directory& directory, std::size_t index, FatFailure& failure);

// A path split at '\' (never at a Shift-JIS second byte), leading '\' allowed.
bool split_path(const std::string& path, std::vector<std::string>& parts, FatFailure& failure);

// Where a path's last name is or would be: its directory, and the slot when it exists.
struct PathPlace {
    Directory* directory = nullptr;
    bool exists = false;
    std::size_t index = 0;
    ShortName name{};
    bool root = false;  // the path is the root itself
};
bool place_path(FatVolume& volume, const std::string& path, bool strict_name, PathPlace& place, FatFailure& failure);
