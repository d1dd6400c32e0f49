// The file allocation table in memory: entries, chains, free clusters, and
// the ordered write of changes into every FAT copy.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "image/volume_state.h"

using FatChange = std::pair<std::uint32_t, std::uint32_t>;  // cluster, new entry value

bool load_fat(FatVolume& volume, FatFailure& failure);
std::uint32_t fat_entry(const FatVolume& volume, std::uint32_t cluster);
std::uint32_t fat_end_mark(const FatVolume& volume);

// The chain from first: up to its end mark, or limit clusters when that
// comes first. Fails on a loop, a pointer past the volume, or a free or bad
// cluster inside the chain.
bool walk_chain(const FatVolume& volume, std::uint32_t first, std::size_t limit, std::vector<std::uint32_t>& chain,
                FatFailure& failure);
// count free clusters, lowest first; ENOSPC when there are fewer.
bool find_free_clusters(const FatVolume& volume, std::size_t count, std::vector<std::uint32_t>& clusters,
                        FatFailure& failure);
// The entries that make clusters one chain, its end first: written in this
// order, what is on disk is always the tail of the chain (lost clusters at
// worst, never a chain into a free cluster).
std::vector<FatChange> chain_changes(const FatVolume& volume, const std::vector<std::uint32_t>& clusters);
// The entries that free a chain, its start first: the rest of a chain cut
// short is again a whole chain.
std::vector<FatChange> free_changes(const std::vector<std::uint32_t>& chain);

// Applies changes in order, writing a FAT piece into every copy each time
// the next change lies in another piece. allocating: the second copy first,
// so that the first copy, which MS-DOS and fsck.fat trust, never holds a
// cluster the second does not; freeing: the first copy first, for the same
// reason.
bool write_fat_changes(FatVolume& volume, const std::vector<FatChange>& changes, bool allocating, FatFailure& failure);
// Puts back the entries of changes as they were in before (a copy of the
// FAT taken before they were written), the first copy first.
bool undo_fat_changes(FatVolume& volume, const std::vector<std::uint8_t>& before, const std::vector<FatChange>& changes,
                      FatFailure& failure);
// Makes the second copy equal to the first where they differ (once after
// loading, before the first change).
bool equalise_fat_copies(FatVolume& volume, FatFailure& failure);
