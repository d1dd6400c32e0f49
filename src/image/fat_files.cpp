// Finding, listing, reading and changing files. Every change keeps a crash
// harmless: new data goes into free clusters and its chain into the FATs
// before a directory entry points at it; an entry changes in one 32-byte
// write; an old chain is freed only after the entry that used it is gone and
// flushed. Between any two writes, every live file is whole and at most
// lost clusters remain.
#include <algorithm>
#include <cstring>

#include "image/fat_directory.h"
#include "image/fat_table.h"
#include "image/fat_volume.h"
#include "image/volume_state.h"

namespace {

std::string shown_path(const std::string& path) { return !path.empty() && path[0] == '\\' ? path : "\\" + path; }

bool report(FatVolume* volume, const std::string& path, const FatFailure& failure, std::string& error) {
    error = volume->label + ": " + shown_path(path) + ": " + failure.why;
    set_fat_errno(failure.number);
    return false;
}

// The start of every call that changes the volume.
bool begin_change(FatVolume& volume, FatFailure& failure) {
    if (!volume.file.writable) return fail_with(failure, EROFS, "the image is open read-only");
    return refresh_volume(volume, failure) && equalise_fat_copies(volume, failure);
}

std::uint64_t clusters_for(const FatVolume& volume, std::uint64_t size) {
    const std::uint64_t cluster = layout_of(volume).cluster_size;
    return (size + cluster - 1) / cluster;
}

std::uint64_t cluster_offset(const FatVolume& volume, std::uint32_t cluster) {
    const FatLayout& l = layout_of(volume);
    return l.data_offset + (cluster - 2ULL) * l.cluster_size;
}

// Calls f(first index, count) for each run of consecutive clusters.
template <typename F> bool for_each_run(const std::vector<std::uint32_t>& clusters, F f) {
    for (std::size_t i = 0; i < clusters.size();) {
        std::size_t j = i + 1;
        while (j < clusters.size() && clusters[j] == clusters[j - 1] + 1) ++j;
        if (!f(i, j - i)) return false;
        i = j;
    }
    return true;
}

bool read_file(FatVolume& volume, const std::uint8_t* entry, std::string& bytes, FatFailure& failure) {
    const std::uint32_t size = read_le32(entry + 28);
    const std::uint64_t needed = clusters_for(volume, size);
    std::vector<std::uint32_t> chain;
    if (needed > 0 && entry_cluster(entry) == 0)
        return fail_with(failure, EIO, "it has no clusters for its " + std::to_string(size) + " bytes");
    if (needed > layout_of(volume).cluster_count)
        return fail_with(failure, EIO, "its size of " + std::to_string(size) + " bytes exceeds the volume");
    if (!walk_chain(volume, entry_cluster(entry), needed, chain, failure)) return false;
    if (chain.size() < needed) return fail_with(failure, EIO, "its FAT chain ends before its size");
    const std::uint64_t cluster_size = layout_of(volume).cluster_size;
    bytes.assign(needed * cluster_size, '\0');
    const bool ok = for_each_run(chain, [&](std::size_t first, std::size_t count) {
        return volume_read(volume, cluster_offset(volume, chain[first]), bytes.data() + first * cluster_size,
                           count * cluster_size, failure);
    });
    if (!ok) return false;
    bytes.resize(size);
    return true;
}

bool write_data(FatVolume& volume, const std::vector<std::uint32_t>& clusters, const std::string& bytes,
                FatFailure& failure) {
    const std::uint64_t cluster_size = layout_of(volume).cluster_size;
    return for_each_run(clusters, [&](std::size_t first, std::size_t count) {
        std::string run(count * cluster_size, '\0');  // the last cluster's tail cleared
        const std::uint64_t from = first * cluster_size;
        run.replace(0, std::min<std::uint64_t>(run.size(), bytes.size() - from), bytes, from, run.size());
        return volume_write(volume, cluster_offset(volume, clusters[first]), run.data(), run.size(), failure);
    });
}

// Frees a chain whose entry is already gone: flushed first, so that the
// entry's change reaches the disk before the chain's.
bool free_old_chain(FatVolume& volume, const std::vector<std::uint32_t>& chain, FatFailure& failure) {
    if (chain.empty()) return true;
    if (!volume_flush(volume, failure)) return false;
    if (write_fat_changes(volume, free_changes(chain), false, failure)) return true;
    // The change itself took effect; only clusters are lost. The next flush tells.
    volume.pending_error = "freeing the old clusters failed (" + failure.why + "): they are lost clusters";
    volume.pending_errno = failure.number;
    return true;
}

// Writes bytes as the file at place (new or replacing its entry) with the
// given attributes and stamp.
bool store_file(FatVolume& volume, PathPlace& place, const std::string& bytes, std::uint8_t attributes,
                std::uint16_t date, std::uint16_t time, FatFailure& failure) {
    if (bytes.size() > 0xFFFFFFFFULL) return fail_with(failure, EFBIG, "the file is too large for FAT");
    std::vector<std::uint32_t> old_chain, clusters;
    if (place.exists) {
        const std::uint8_t* old = slot(*place.directory, place.index);
        if (!walk_chain(volume, entry_cluster(old), SIZE_MAX, old_chain, failure)) {
            failure.why = "it cannot be replaced: " + failure.why;
            return false;
        }
    }
    const std::uint64_t needed = clusters_for(volume, bytes.size());
    if (!find_free_clusters(volume, needed, clusters, failure)) return false;
    if (!place.exists) {
        if (!free_slot(volume, *place.directory, place.index, failure)) return false;
        if (!find_free_clusters(volume, needed, clusters, failure)) return false;
    }
    if (!write_data(volume, clusters, bytes, failure)) return false;
    const std::vector<std::uint8_t> before = volume.fat;
    const std::vector<FatChange> changes = chain_changes(volume, clusters);
    if (!write_fat_changes(volume, changes, true, failure) || !volume_flush(volume, failure)) {
        FatFailure ignored;  // best effort: a failed undo leaves lost clusters
        if (undo_fat_changes(volume, before, changes, ignored)) volume.stale = false;
        return false;
    }
    std::uint8_t entry[entry_bytes] = {};
    if (place.exists) std::memcpy(entry, slot(*place.directory, place.index), entry_bytes);
    std::memcpy(entry, place.name, 11);
    entry[11] = attributes;
    write_le16(entry + 20, 0);
    write_le16(entry + 22, time);
    write_le16(entry + 24, date);
    write_le16(entry + 26, clusters.empty() ? 0 : clusters[0]);
    write_le32(entry + 28, static_cast<std::uint32_t>(bytes.size()));
    if (!write_slot(volume, *place.directory, place.index, entry, failure)) return false;
    return free_old_chain(volume, old_chain, failure);
}

// Removes the live entry at index (its long name first) and frees its chain;
// a damaged chain is left as lost clusters.
bool remove_entry(FatVolume& volume, Directory& directory, std::size_t index, FatFailure& failure) {
    std::vector<std::uint32_t> chain;
    FatFailure damaged;
    if (!walk_chain(volume, entry_cluster(slot(directory, index)), SIZE_MAX, chain, damaged)) chain.clear();
    std::uint8_t entry[entry_bytes];
    std::memcpy(entry, slot(directory, index), entry_bytes);
    entry[0] = 0xE5;
    return flush_if_needed(volume, failure) && delete_long_name(volume, directory, index, failure) &&
           write_slot(volume, directory, index, entry, failure) && free_old_chain(volume, chain, failure);
}

// A damaged volume may cross-link two files: the clusters of the file kept
// (entry) are taken out of a chain about to be freed, so freeing the other
// never takes them from under it; at worst they stay lost clusters.
void keep_clusters_of(const FatVolume& volume, const std::uint8_t* entry, std::vector<std::uint32_t>& chain) {
    if (chain.empty()) return;
    std::vector<std::uint32_t> kept;
    FatFailure damaged;
    walk_chain(volume, entry_cluster(entry), SIZE_MAX, kept, damaged);  // what it reached before any damage
    std::sort(kept.begin(), kept.end());
    std::erase_if(chain, [&](std::uint32_t cluster) { return std::binary_search(kept.begin(), kept.end(), cluster); });
}

bool is_dot_entry(const std::uint8_t* entry) { return entry[0] == '.'; }

bool check_replaceable(const std::uint8_t* entry, FatFailure& failure) {
    if (entry[11] & fat_directory_bit) return fail_with(failure, EISDIR, "it is a directory");
    if (entry[11] & fat_read_only) return fail_with(failure, EACCES, "it is read-only");
    return true;
}

// A name that a damaged directory holds twice is not changed: after the
// change the name would still give the other entry.
bool check_named_once(const PathPlace& place, FatFailure& failure) {
    if (!place.exists || place.root || !named_again(*place.directory, place.index)) return true;
    return fail_with(failure, EIO, "the directory holds this name twice (the volume is damaged)");
}

// Renames within one directory. Over another file whose slot lies in the
// same sector: one write turns the renamed entry to the new name and marks
// the replaced one deleted, so that the name always holds the old file or
// the new one. Otherwise the replaced file goes first (flushed), and the
// renamed file is whole under one of its two names at every point.
bool rename_in_place(FatVolume& volume, PathPlace& from, PathPlace& to, FatFailure& failure) {
    Directory& directory = *from.directory;
    std::vector<std::uint32_t> replaced;
    if (to.exists) {
        FatFailure damaged;
        if (!walk_chain(volume, entry_cluster(slot(directory, to.index)), SIZE_MAX, replaced, damaged))
            replaced.clear();
        keep_clusters_of(volume, slot(directory, from.index), replaced);
        if (!flush_if_needed(volume, failure) || !delete_long_name(volume, directory, to.index, failure)) return false;
    }
    if (!delete_long_name(volume, directory, from.index, failure)) return false;
    if (to.exists && in_one_sector(volume, directory, from.index, to.index)) {
        std::memcpy(directory.bytes.data() + from.index * entry_bytes, to.name, 11);
        directory.bytes[to.index * entry_bytes] = 0xE5;
        const std::size_t first = std::min(from.index, to.index), last = std::max(from.index, to.index);
        if (!write_slot_range(volume, directory, first, last - first + 1, failure)) return false;
        return free_old_chain(volume, replaced, failure);
    }
    if (to.exists) {
        std::uint8_t gone[entry_bytes];
        std::memcpy(gone, slot(directory, to.index), entry_bytes);
        gone[0] = 0xE5;
        if (!write_slot(volume, directory, to.index, gone, failure) || !volume_flush(volume, failure)) return false;
    }
    std::uint8_t entry[entry_bytes];
    std::memcpy(entry, slot(directory, from.index), entry_bytes);
    std::memcpy(entry, to.name, 11);
    if (!write_slot(volume, directory, from.index, entry, failure)) return false;
    return free_old_chain(volume, replaced, failure);
}

bool rename_across(FatVolume& volume, PathPlace& from, PathPlace& to, FatFailure& failure) {
    std::uint8_t entry[entry_bytes];
    std::memcpy(entry, slot(*from.directory, from.index), entry_bytes);
    std::string bytes;
    if (!read_file(volume, entry, bytes, failure)) return false;
    // A copy under the new name first, then the old name goes.
    if (!store_file(volume, to, bytes, entry[11], static_cast<std::uint16_t>(read_le16(entry + 24)),
                    static_cast<std::uint16_t>(read_le16(entry + 22)), failure))
        return false;
    if (!volume_flush(volume, failure)) return false;
    std::size_t index = 0;
    if (!find_slot(*from.directory, entry, index)) return true;
    return remove_entry(volume, *from.directory, index, failure);
}

bool do_rename(FatVolume& volume, const std::string& from_path, const std::string& to_path, bool replace,
               FatFailure& failure) {
    PathPlace from, to;
    if (!begin_change(volume, failure) || !place_path(volume, from_path, false, from, failure)) return false;
    if (!from.exists) return fail_with(failure, ENOENT, "no such file");
    if (from.root || is_dot_entry(slot(*from.directory, from.index)))
        return fail_with(failure, EINVAL, "it cannot be renamed");
    if (!check_named_once(from, failure) || !place_path(volume, to_path, true, to, failure) ||
        !check_named_once(to, failure))
        return false;
    if (to.root) return fail_with(failure, EEXIST, "the new name exists");
    const std::uint8_t* moved = slot(*from.directory, from.index);
    const bool same_directory = from.directory == to.directory;
    if (same_directory && to.exists && to.index == from.index) to.exists = false;  // a change of case only
    if (to.exists) {
        if (!replace) return fail_with(failure, EEXIST, "the new name exists");
        if (moved[11] & fat_directory_bit) return fail_with(failure, EEXIST, "the new name exists");
        if (!check_replaceable(slot(*to.directory, to.index), failure)) return false;
    }
    if (same_directory) return rename_in_place(volume, from, to, failure);
    if (moved[11] & fat_directory_bit)
        return fail_with(failure, EINVAL, "a directory can be renamed within its own directory only");
    return rename_across(volume, from, to, failure);
}

}  // namespace

bool fat_find(FatVolume* volume, const std::string& path, FatEntry& entry) {
    FatFailure failure;
    PathPlace place;
    if (!refresh_volume(*volume, failure) || !place_path(*volume, path, false, place, failure)) {
        set_fat_errno(failure.number);
        return false;
    }
    if (place.root) {
        entry = FatEntry{};
        entry.attributes = fat_directory_bit;
        entry.directory = true;
        return true;
    }
    if (!place.exists) {
        set_fat_errno(ENOENT);
        return false;
    }
    entry = entry_info(slot(*place.directory, place.index));
    return true;
}

bool fat_list(FatVolume* volume, const std::string& directory, std::vector<FatEntry>& entries, std::string& error) {
    FatFailure failure;
    PathPlace place;
    entries.clear();
    if (!refresh_volume(*volume, failure) || !place_path(*volume, directory, false, place, failure))
        return report(volume, directory, failure, error);
    Directory* listed = place.directory;
    if (!place.root) {
        if (!place.exists) return report(volume, directory, {"no such directory", ENOENT}, error);
        const std::uint8_t* entry = slot(*place.directory, place.index);
        if ((entry[11] & fat_directory_bit) == 0) return report(volume, directory, {"it is a file", ENOTDIR}, error);
        if (!load_directory(*volume, entry_cluster(entry), listed, failure))
            return report(volume, directory, failure, error);
    }
    for (std::size_t i = 0; i < slot_count(*listed) && !is_end_of_directory(slot(*listed, i)); ++i)
        if (is_live_entry(slot(*listed, i))) entries.push_back(entry_info(slot(*listed, i)));
    return true;
}

bool fat_read(FatVolume* volume, const std::string& path, std::string& bytes, std::string& error) {
    FatFailure failure;
    PathPlace place;
    if (!refresh_volume(*volume, failure) || !place_path(*volume, path, false, place, failure))
        return report(volume, path, failure, error);
    if (!place.exists) return report(volume, path, {"no such file", ENOENT}, error);
    if (place.root || (slot(*place.directory, place.index)[11] & fat_directory_bit))
        return report(volume, path, {"it is a directory", EISDIR}, error);
    std::uint8_t entry[entry_bytes];
    std::memcpy(entry, slot(*place.directory, place.index), entry_bytes);
    if (!read_file(*volume, entry, bytes, failure)) return report(volume, path, failure, error);
    return true;
}

bool fat_write(FatVolume* volume, const std::string& path, const std::string& bytes, std::uint16_t date,
               std::uint16_t time, FatWriteMode mode, std::string& error) {
    FatFailure failure;
    PathPlace place;
    bool ok = begin_change(*volume, failure) && place_path(*volume, path, true, place, failure);
    if (ok && place.root) ok = fail_with(failure, EISDIR, "it is a directory");
    if (ok) ok = check_named_once(place, failure);
    std::uint8_t attributes = fat_archive;
    if (ok && place.exists) {
        const std::uint8_t* old = slot(*place.directory, place.index);
        if (mode == FatWriteMode::create_new) ok = fail_with(failure, EEXIST, "the file exists");
        if (ok) ok = check_replaceable(old, failure);
        attributes = static_cast<std::uint8_t>(old[11] | fat_archive);
    }
    if (ok) ok = store_file(*volume, place, bytes, attributes, date, time, failure);
    note_own_writes(*volume);
    return ok || report(volume, path, failure, error);
}

bool fat_rename(FatVolume* volume, const std::string& from, const std::string& to, bool replace, std::string& error) {
    FatFailure failure;
    const bool ok = do_rename(*volume, from, to, replace, failure);
    note_own_writes(*volume);
    return ok || report(volume, from, failure, error);
}

bool fat_delete(FatVolume* volume, const std::string& path, std::string& error) {
    FatFailure failure;
    PathPlace place;
    bool ok = begin_change(*volume, failure) && place_path(*volume, path, false, place, failure);
    if (ok && !place.exists) ok = fail_with(failure, ENOENT, "no such file");
    if (ok && place.root) ok = fail_with(failure, EISDIR, "it is a directory");
    if (ok) ok = check_replaceable(slot(*place.directory, place.index), failure);
    if (ok) ok = check_named_once(place, failure);
    if (ok) ok = remove_entry(*volume, *place.directory, place.index, failure);
    note_own_writes(*volume);
    return ok || report(volume, path, failure, error);
}

bool fat_set_attributes(FatVolume* volume, const std::string& path, std::uint8_t attributes, std::string& error) {
    FatFailure failure;
    PathPlace place;
    bool ok = begin_change(*volume, failure) && place_path(*volume, path, false, place, failure);
    if (ok && !place.exists) ok = fail_with(failure, ENOENT, "no such file");
    if (ok && place.root) ok = fail_with(failure, EINVAL, "the root has no attributes");
    if (ok) {
        std::uint8_t entry[entry_bytes];
        std::memcpy(entry, slot(*place.directory, place.index), entry_bytes);
        const std::uint8_t settable = fat_read_only | fat_hidden | fat_system | fat_archive;
        entry[11] = static_cast<std::uint8_t>((entry[11] & ~settable) | (attributes & settable));
        ok = write_slot(*volume, *place.directory, place.index, entry, failure);
    }
    note_own_writes(*volume);
    return ok || report(volume, path, failure, error);
}
