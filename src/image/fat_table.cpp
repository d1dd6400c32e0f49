// FAT entries are read from and changed in the in-memory copy of the first
// FAT, then written out piece by piece. A piece is one sector's worth of
// bytes (for FAT12 cut to a multiple of three bytes, so that no 12-bit entry
// is ever split between two writes).
#include "image/fat_table.h"

#include <algorithm>
#include <set>

namespace {

// Turns cluster chains into FAT entries and back, for 12-bit and 16-bit FATs. load_fat fills
// volume.fat, which the lookups, chain walks and searches for free clusters then read without
// touching the disk. A change is first built as a list of (cluster, value) pairs, and
// write_fat_changes applies the list to memory and to the FAT copies in list order, so the order
// of the pairs decides what a crash leaves behind. Cluster numbers start at 2, hence the end bound
// of cluster_count + 2.
std::uint32_t clusters_end(const FatVolume& volume) { return layout_of(volume).cluster_count + 2; }

std::size_t piece_bytes(const FatVolume& volume) {
    // With 512-byte sectors a FAT12 piece is 510 bytes, or 340 entries: entry 339 ends at byte 509
    // and entry 340 starts the next piece.
    const FatLayout& l = layout_of(volume);
    return l.fat_bits == 12 ? l.bytes_per_sector / 3 * 3 : l.bytes_per_sector;
}

std::size_t entry_byte(const FatVolume& volume, std::uint32_t cluster) {
    // A FAT12 entry takes one and a half bytes: cluster 4 starts at byte 6 and cluster 5 at byte
    // 7, sharing that byte.
    return layout_of(volume).fat_bits == 12 ? cluster + cluster / 2 : cluster * 2ULL;
}

std::size_t piece_of(const FatVolume& volume, std::uint32_t cluster) {
    return entry_byte(volume, cluster) / piece_bytes(volume);
}

void set_fat_entry(FatVolume& volume, std::uint32_t cluster, std::uint32_t value) {
    std::uint8_t* at = volume.fat.data() + entry_byte(volume, cluster);
    if (layout_of(volume).fat_bits == 16) {
        write_le16(at, value);
    } else if (cluster & 1) {
        // An odd entry fills the upper 12 bits; the low four bits belong to the even entry before
        // it and must survive.
        write_le16(at, (read_le16(at) & 0x000F) | ((value & 0x0FFF) << 4));
    } else {
        write_le16(at, (read_le16(at) & 0xF000) | (value & 0x0FFF));
    }
}

// Writes piece into the copies, in the order given.
bool write_piece(FatVolume& volume, std::size_t piece, bool second_first, FatFailure& failure) {
    const FatLayout& l = layout_of(volume);
    const std::size_t start = piece * piece_bytes(volume);
    // The last piece may be shorter than the others.
    const std::size_t size = std::min(piece_bytes(volume), volume.fat.size() - start);
    for (std::uint32_t i = 0; i < l.fat_count; ++i) {
        // When allocating, the first FAT is written last. As load_fat reads that one and
        // equalise_fat_copies copies it over the second, an interrupted allocation of a piece
        // falls back to the old entries.
        const std::uint32_t copy = second_first ? l.fat_count - 1 - i : i;
        if (!volume_write(volume, l.fat_offset + copy * l.fat_size + start, volume.fat.data() + start, size, failure))
            return false;
    }
    return true;
}

}  // namespace

bool load_fat(FatVolume& volume, FatFailure& failure) {
    const FatLayout& l = layout_of(volume);
    // Rounded up to whole bytes: three 12-bit entries are 36 bits and need 5 bytes.
    volume.fat.assign((clusters_end(volume) * static_cast<std::size_t>(l.fat_bits) + 7) / 8, 0);
    volume.fat_loaded = false;
    volume.copies_checked = false;
    if (!volume_read(volume, l.fat_offset, volume.fat.data(), volume.fat.size(), failure)) return false;
    volume.fat_loaded = true;
    return true;
}

std::uint32_t fat_entry(const FatVolume& volume, std::uint32_t cluster) {
    // There is no range check here; the caller keeps cluster below clusters_end.
    const std::uint32_t value = read_le16(volume.fat.data() + entry_byte(volume, cluster));
    if (layout_of(volume).fat_bits == 16) return value;
    return cluster & 1 ? value >> 4 : value & 0x0FFF;
}

std::uint32_t fat_end_mark(const FatVolume& volume) { return layout_of(volume).fat_bits == 12 ? 0x0FFF : 0xFFFF; }

bool walk_chain(const FatVolume& volume, std::uint32_t first, std::size_t limit, std::vector<std::uint32_t>& chain,
                FatFailure& failure) {
    // On failure chain keeps the clusters reached so far, which keep_clusters_of uses. Reaching
    // limit is a success even without an end mark, and a chain shorter than limit succeeds too, so
    // read_file compares the size itself.
    chain.clear();
    if (first == 0) return true;
    const std::uint32_t end = clusters_end(volume);
    const std::uint32_t end_marks = layout_of(volume).fat_bits == 12 ? 0x0FF8 : 0xFFF8;
    std::vector<bool> seen(end, false);
    std::uint32_t cluster = first;
    while (chain.size() < limit) {
        if (cluster < 2 || cluster >= end)
            return fail_with(failure, EIO,
                             "its FAT chain points to cluster " + std::to_string(cluster) + ", outside the volume");
        if (seen[cluster]) return fail_with(failure, EIO, "its FAT chain loops");
        seen[cluster] = true;
        chain.push_back(cluster);
        const std::uint32_t next = fat_entry(volume, cluster);
        if (next >= end_marks) return true;
        if (next == 0) return fail_with(failure, EIO, "its FAT chain runs into a free cluster");
        cluster = next;
    }
    return true;
}

bool find_free_clusters(const FatVolume& volume, std::size_t count, std::vector<std::uint32_t>& clusters,
                        FatFailure& failure) {
    clusters.clear();
    const std::uint32_t end = clusters_end(volume);
    for (std::uint32_t c = 2; c < end && clusters.size() < count; ++c)
        if (fat_entry(volume, c) == 0) clusters.push_back(c);
    // Nothing is reserved: until the chain is written, another call finds the same clusters.
    // store_file therefore searches again after free_slot, which may have taken one.
    if (clusters.size() < count) return fail_with(failure, ENOSPC, "the volume is full");
    return true;
}

std::vector<FatChange> chain_changes(const FatVolume& volume, const std::vector<std::uint32_t>& clusters) {
    std::vector<FatChange> changes;
    // Built from the tail: clusters 5, 6, 9 give (9, end mark), (6, 9), (5, 6), so no link is
    // written before the entry it points to.
    for (std::size_t i = clusters.size(); i-- > 0;)
        changes.emplace_back(clusters[i], i + 1 < clusters.size() ? clusters[i + 1] : fat_end_mark(volume));
    return changes;
}

std::vector<FatChange> free_changes(const std::vector<std::uint32_t>& chain) {
    std::vector<FatChange> changes;
    // Freed from the head, so an interruption leaves the rest of the chain still linked up to its
    // end mark.
    for (std::uint32_t cluster : chain) changes.emplace_back(cluster, 0);
    return changes;
}

bool write_fat_changes(FatVolume& volume, const std::vector<FatChange>& changes, bool allocating, FatFailure& failure) {
    for (std::size_t i = 0; i < changes.size(); ++i) {
        set_fat_entry(volume, changes[i].first, changes[i].second);
        const std::size_t piece = piece_of(volume, changes[i].first);
        // Neighbouring changes in one piece share a write. In a FAT16 with 512-byte sectors,
        // clusters 300, 299, 10 lie in pieces 1, 1, 0 and cost two writes per copy.
        if (i + 1 < changes.size() && piece_of(volume, changes[i + 1].first) == piece) continue;
        if (!write_piece(volume, piece, allocating, failure)) return false;
    }
    return true;
}

bool undo_fat_changes(FatVolume& volume, const std::vector<std::uint8_t>& before, const std::vector<FatChange>& changes,
                      FatFailure& failure) {
    // before must be a copy taken ahead of write_fat_changes, which alters memory even when its
    // write fails. Memory is restored whole, but only the touched pieces are written again, each
    // once.
    volume.fat = before;
    std::set<std::size_t> pieces;
    for (const FatChange& change : changes) pieces.insert(piece_of(volume, change.first));
    for (std::size_t piece : pieces)
        if (!write_piece(volume, piece, false, failure)) return false;
    return true;
}

bool equalise_fat_copies(FatVolume& volume, FatFailure& failure) {
    const FatLayout& l = layout_of(volume);
    if (volume.copies_checked || l.fat_count < 2) {
        volume.copies_checked = true;
        return true;
    }
    std::vector<std::uint8_t> second(volume.fat.size());
    if (!volume_read(volume, l.fat_offset + l.fat_size, second.data(), second.size(), failure)) return false;
    const std::size_t step = piece_bytes(volume);
    for (std::size_t start = 0; start < second.size(); start += step) {
        const std::size_t size = std::min(step, second.size() - start);
        if (std::equal(second.begin() + static_cast<std::ptrdiff_t>(start),
                       second.begin() + static_cast<std::ptrdiff_t>(start + size),
                       volume.fat.begin() + static_cast<std::ptrdiff_t>(start)))
            continue;
        if (!volume_write(volume, l.fat_offset + l.fat_size + start, volume.fat.data() + start, size, failure))
            return false;
    }
    // Set only once the whole comparison has succeeded, so after a failure the next change
    // compares again.
    volume.copies_checked = true;
    return true;
}
