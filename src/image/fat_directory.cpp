// Directory entries and names. The root directory is one region; a
// subdirectory is a cluster chain, checked like a file's (no loop, nothing
// outside the volume) and at most 65536 entries long. Long-name slots,
// labels and deleted slots are kept as they are; only a name we rename or
// delete loses its long name.
#include "image/fat_directory.h"

#include <algorithm>
#include <cstring>

#include "common/shift_jis.h"
#include "image/fat_table.h"

namespace {

// Read-only, hidden, system and label set together, a mix that marks a long-name slot.
constexpr std::uint8_t long_name_attributes = 0x0F;
constexpr std::size_t most_directory_bytes = 65536 * entry_bytes;

// Lower case passes because fill_field raises it afterwards. strchr also finds the string's
// closing zero, so a zero byte has to be excluded by hand.
bool valid_name_byte(unsigned char c) {
    if (c >= 0x80) return c != 0xFF && c != 0x80 && c != 0xA0;
    if (c >= '0' && c <= '9') return true;
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 'a' && c <= 'z') return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// Copies part (base or extension) into field, upper-cased; false when it
// does not fit, or (strict) holds a byte MS-DOS refuses.
bool fill_field(const std::string& part, std::uint8_t* field, std::size_t width, bool strict) {
    if (part.size() > width) return false;
    std::memset(field, ' ', width);
    for (std::size_t i = 0; i < part.size(); ++i) {
        const auto c = static_cast<unsigned char>(part[i]);
        // A double-byte character is copied as it is: its second byte can have the value of a
        // small letter or a backslash, and changing or refusing it would damage the name. The size
        // test above keeps both bytes inside the field.
        if (is_lead_byte(c)) {
            // A lead byte without its partner is refused for a new name, but kept for a lookup, so
            // that an entry already holding such a name can still be found.
            if (i + 1 >= part.size() || !is_trail_byte(static_cast<unsigned char>(part[i + 1]))) {
                if (strict) return false;
                field[i] = c;
                continue;
            }
            field[i] = c;
            field[i + 1] = static_cast<std::uint8_t>(part[i + 1]);
            ++i;
            continue;
        }
        // A lookup refuses only control characters, the backslash and the dot, so names that could
        // not be created here can still be reached.
        if (strict ? !valid_name_byte(c) : (c < 0x20 || c == '\\' || c == '.')) return false;
        field[i] = static_cast<std::uint8_t>(upper_ascii(static_cast<char>(c)));
    }
    return true;
}

// The 11 bytes upper-cased outside double-byte characters, for comparing.
void comparable(const std::uint8_t* name, std::uint8_t* out) {
    for (std::size_t i = 0; i < 11; ++i) {
        out[i] = name[i];
        // Undone before the lead-byte test: 0xE5 is a Shift-JIS lead byte and 0x05 is not, so
        // otherwise the second byte would be upper-cased as a letter.
        if (i == 0 && out[0] == 0x05) out[0] = 0xE5;
        // A character may not cross from base to extension: a lead byte in the base's last place
        // does not claim the extension's first byte.
        const std::size_t field_end = i < 8 ? 8 : 11;
        if (is_lead_byte(out[i]) && i + 1 < field_end) {
            out[i + 1] = name[i + 1];
            ++i;
        } else {
            out[i] = static_cast<std::uint8_t>(upper_ascii(static_cast<char>(out[i])));
        }
    }
}

// The checksum each long-name slot carries of its 8.3 name: the sum is rotated right by one bit
// before each byte is added, so a sum of 0x01 becomes 0x80. It takes the bytes as stored, with
// 0x05 not turned back into 0xE5.
std::uint8_t name_checksum(const std::uint8_t* name) {
    std::uint8_t sum = 0;
    for (int i = 0; i < 11; ++i) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + name[i]);
    return sum;
}

}  // namespace

// Turns a typed name into the 11 blank-padded bytes of an entry. With strict it must be fit for a
// new entry; without, it only has to be good enough to look for. "." and ".." are real entries of
// a subdirectory, so they can be looked up but not created. After false, out may be partly filled.
bool short_name(const std::string& name, bool strict, ShortName out) {
    if (name.empty() || name == "." || name == "..") {
        if (strict || name.empty()) return false;
        std::memset(out, ' ', 11);
        std::copy(name.begin(), name.end(), out);
        return true;
    }
    // The dot that ends the base: the first one outside double-byte characters.
    std::size_t dot = std::string::npos;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (is_lead_byte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) {
            ++i;
        } else if (name[i] == '.') {
            dot = i;
            break;
        }
    }
    // Without a dot, substr takes the whole name as base. A second dot ends up in the extension,
    // where fill_field refuses it: "A.B.C" gives "A" and "B.C".
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty()) return false;
    // "NAME." is no valid new name, but a lookup takes it as "NAME".
    if (dot != std::string::npos && extension.empty() && strict) return false;
    if (!fill_field(base, out, 8, strict) || !fill_field(extension, out + 8, 3, strict)) return false;
    // A first byte of 0xE5 would mark the slot as deleted, so it is stored as 0x05; entry_name and
    // comparable turn it back.
    if (out[0] == 0xE5) out[0] = 0x05;
    return true;
}

// The reverse of short_name: only the trailing blanks of each part go, and the dot appears only
// with an extension. "README  TXT" gives "README.TXT".
std::string entry_name(const std::uint8_t* entry) {
    std::size_t base = 8, extension = 3;
    while (base > 0 && entry[base - 1] == ' ') --base;
    while (extension > 0 && entry[8 + extension - 1] == ' ') --extension;
    std::string name(reinterpret_cast<const char*>(entry), base);
    if (!name.empty() && static_cast<std::uint8_t>(name[0]) == 0x05) name[0] = static_cast<char>(0xE5);
    if (extension > 0) name += "." + std::string(reinterpret_cast<const char*>(entry + 8), extension);
    return name;
}

// On FAT12 and FAT16 these 16 bits are the whole cluster number. Zero, as in a ".." entry that
// leads to the root, is what load_directory takes for the root directory.
std::uint32_t entry_cluster(const std::uint8_t* entry) { return read_le16(entry + 26); }

FatEntry entry_info(const std::uint8_t* entry) {
    FatEntry info;
    info.name = entry_name(entry);
    info.attributes = entry[11];
    info.time = static_cast<std::uint16_t>(read_le16(entry + 22));
    info.date = static_cast<std::uint16_t>(read_le16(entry + 24));
    info.directory = (entry[11] & fat_directory_bit) != 0;
    // The size field of a directory entry is zero by the format, and its real length is known only
    // from its chain, so nothing is read for it.
    info.size = info.directory ? 0 : read_le32(entry + 28);
    return info;
}

bool is_end_of_directory(const std::uint8_t* entry) { return entry[0] == 0x00; }

// The end mark, deleted slots, long-name slots and labels are not live. All four bits must be set
// for a long name; the label bit alone is tested after that.
bool is_live_entry(const std::uint8_t* entry) {
    if (entry[0] == 0x00 || entry[0] == 0xE5) return false;
    if ((entry[11] & long_name_attributes) == long_name_attributes) return false;
    return (entry[11] & fat_label) == 0;
}

// Each directory is read once and then served from volume.directories, keyed by its first cluster,
// with 0 for the root. Callers share that one copy, so a change through write_slot or free_slot is
// seen by the next lookup.
bool load_directory(FatVolume& volume, std::uint32_t cluster, Directory*& directory, FatFailure& failure) {
    auto found = volume.directories.find(cluster);
    if (found != volume.directories.end()) {
        directory = &found->second;
        return true;
    }
    const FatLayout& l = layout_of(volume);
    Directory d;
    d.cluster = cluster;
    if (cluster == 0) {
        d.piece_size = l.root_entries * static_cast<std::uint64_t>(entry_bytes);
        d.piece_offsets.push_back(l.root_offset);
    } else {
        const std::size_t most = most_directory_bytes / l.cluster_size + 1;
        if (!walk_chain(volume, cluster, most + 1, d.clusters, failure)) {
            // The cut relies on walk_chain's reasons starting with the four characters "its ";
            // keep the two in step.
            failure.why = "a directory's " + failure.why.substr(4);  // "its FAT chain ..." -> "a directory's ..."
            return false;
        }
        if (d.clusters.size() > most) return fail_with(failure, EIO, "a directory is longer than 65536 entries");
        d.piece_size = l.cluster_size;
        // Data clusters are numbered from 2, so cluster 2 lies at data_offset itself and cluster 5
        // lies three clusters further.
        for (std::uint32_t c : d.clusters) d.piece_offsets.push_back(l.data_offset + (c - 2ULL) * l.cluster_size);
    }
    // The pieces are joined in chain order, so a slot index runs on across clusters that lie apart
    // on the disk.
    d.bytes.resize(d.piece_offsets.size() * d.piece_size);
    for (std::size_t i = 0; i < d.piece_offsets.size(); ++i)
        if (!volume_read(volume, d.piece_offsets[i], d.bytes.data() + i * d.piece_size, d.piece_size, failure))
            return false;
    // Stored only once every piece is read; a failed load leaves nothing half-filled to be found
    // next time.
    directory = &(volume.directories[cluster] = std::move(d));
    return true;
}

// Counts the room, not the entries: free slots and those after the end mark are included.
std::size_t slot_count(const Directory& directory) { return directory.bytes.size() / entry_bytes; }

// The pointer goes into directory.bytes and is stale once free_slot has added a cluster, since the
// resize may move them.
const std::uint8_t* slot(const Directory& directory, std::size_t index) {
    return directory.bytes.data() + index * entry_bytes;
}

bool write_slot(FatVolume& volume, Directory& directory, std::size_t index, const std::uint8_t* entry,
                FatFailure& failure) {
    const std::uint64_t at = index * entry_bytes;
    const std::uint64_t offset = directory.piece_offsets[at / directory.piece_size] + at % directory.piece_size;
    std::memcpy(directory.bytes.data() + at, entry, entry_bytes);
    return volume_write(volume, offset, entry, entry_bytes, failure);
}

// Finds the piece, then the place within it: with 2048-byte clusters and 32-byte entries, slot 70
// is at byte 2240, so in the second piece at byte 192. The result counts from the volume's first
// byte.
std::uint64_t slot_offset(const Directory& directory, std::size_t index) {
    const std::uint64_t at = index * entry_bytes;
    return directory.piece_offsets[at / directory.piece_size] + at % directory.piece_size;
}

// Writes slots already changed in directory.bytes. Only the first slot's place is looked up, so
// the whole range must lie in one piece; across two it would run into whatever follows the first
// on the disk.
bool write_slot_range(FatVolume& volume, Directory& directory, std::size_t first, std::size_t count,
                      FatFailure& failure) {
    return volume_write(volume, slot_offset(directory, first), directory.bytes.data() + first * entry_bytes,
                        count * entry_bytes, failure);
}

// The layout's regions begin at whole sectors from the volume's start, so equal quotients mean the
// same sector.
bool in_one_sector(const FatVolume& volume, const Directory& directory, std::size_t a, std::size_t b) {
    const std::uint64_t sector = layout_of(volume).bytes_per_sector;
    return slot_offset(directory, a) / sector == slot_offset(directory, b) / sector;
}

// Both sides go through comparable, so an entry stored in small letters matches too. The first
// match wins, nothing after the end mark is looked at, and index keeps its old value when the name
// is not there.
bool find_slot(const Directory& directory, const ShortName name, std::size_t& index) {
    std::uint8_t wanted[11], have[11];
    comparable(name, wanted);
    for (std::size_t i = 0; i < slot_count(directory); ++i) {
        const std::uint8_t* entry = slot(directory, i);
        if (is_end_of_directory(entry)) return false;
        if (!is_live_entry(entry)) continue;
        comparable(entry, have);
        if (std::memcmp(wanted, have, 11) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

// True when a live entry after index has the same name, which find_slot, stopping at the first,
// does not show.
bool named_again(const Directory& directory, std::size_t index) {
    std::uint8_t wanted[11], have[11];
    comparable(slot(directory, index), wanted);
    for (std::size_t i = index + 1; i < slot_count(directory); ++i) {
        const std::uint8_t* entry = slot(directory, i);
        if (is_end_of_directory(entry)) return false;
        if (!is_live_entry(entry)) continue;
        comparable(entry, have);
        if (std::memcmp(wanted, have, 11) == 0) return true;
    }
    return false;
}

// Gives the index of a slot the caller may fill; the slot itself is not written here. The first
// deleted slot or the end mark is taken, and only a full subdirectory grows by a cluster.
bool free_slot(FatVolume& volume, Directory& directory, std::size_t& index, FatFailure& failure) {
    for (std::size_t i = 0; i < slot_count(directory); ++i) {
        const std::uint8_t first = slot(directory, i)[0];
        if (first == 0x00 || first == 0xE5) {
            // The end mark taken: what follows it must read as the end too. A
            // damaged directory may hold old entries there, which the new
            // entry would otherwise bring back to life; they are cleared first.
            if (first == 0x00 && i + 1 < slot_count(directory) && slot(directory, i + 1)[0] != 0x00) {
                // One cleared slot is enough, since every search stops at the first end mark.
                const std::uint8_t end[entry_bytes] = {};
                if (!write_slot(volume, directory, i + 1, end, failure)) return false;
            }
            index = i;
            return true;
        }
    }
    // The root directory is a region of fixed size, with no chain to lengthen.
    if (directory.cluster == 0) return fail_with(failure, ENOSPC, "the root directory is full");
    const FatLayout& l = layout_of(volume);
    if (directory.bytes.size() + l.cluster_size > most_directory_bytes)
        return fail_with(failure, ENOSPC, "the directory is full");
    // A cleared cluster, its end mark, then the link from the directory's
    // last cluster: until the link is written, the cluster is only lost.
    std::vector<std::uint32_t> added;
    if (!find_free_clusters(volume, 1, added, failure)) return false;
    const std::uint64_t offset = l.data_offset + (added[0] - 2ULL) * l.cluster_size;
    // All zeros, so the new cluster's first slot reads as the end mark instead of as old file
    // data.
    const std::vector<std::uint8_t> cleared(l.cluster_size, 0);
    if (!volume_write(volume, offset, cleared.data(), cleared.size(), failure)) return false;
    if (!write_fat_changes(volume, chain_changes(volume, added), true, failure)) return false;
    // Without this flush the link could reach the disk before the cleared cluster and its end
    // mark, and the directory would then lead into a cluster still marked free.
    if (!volume_flush(volume, failure)) return false;
    if (!write_fat_changes(volume, {{directory.clusters.back(), added[0]}}, true, failure)) return false;
    // Taken before the resize: a directory of 64 slots gives index 64, the first slot of the new
    // cluster.
    index = slot_count(directory);
    // The three lists grow together, because slot_offset finds a slot's piece from its position in
    // bytes.
    directory.clusters.push_back(added[0]);
    directory.piece_offsets.push_back(offset);
    directory.bytes.resize(directory.bytes.size() + l.cluster_size, 0);
    return true;
}

// Marks as deleted the long-name slots that stand directly before the entry at index. They are
// recognised by the checksum of its 8.3 name, so this must run while the entry still holds its old
// name. The entry itself is left alone, and without a long name nothing is written or flushed.
bool delete_long_name(FatVolume& volume, Directory& directory, std::size_t index, FatFailure& failure) {
    const std::uint8_t sum = name_checksum(slot(directory, index));
    std::size_t first = index;
    while (first > 0) {
        const std::uint8_t* entry = slot(directory, first - 1);
        // A differing checksum means the slot belongs to some other entry, so it stays.
        if (entry[0] == 0xE5 || entry[11] != long_name_attributes || entry[13] != sum) break;
        --first;
    }
    // All of the long name in one write where its slots lie in one piece of
    // the directory: a long name partly deleted is a fault to fsck.fat.
    for (std::size_t i = first; i < index; ++i) directory.bytes[i * entry_bytes] = 0xE5;
    for (std::size_t i = first; i < index;) {
        // One write for each piece: with 64 slots to a cluster, slots 62 to 65 go out as 62 to 63
        // and 64 to 65.
        const std::uint64_t piece = i * entry_bytes / directory.piece_size;
        std::size_t end = i + 1;
        while (end < index && end * entry_bytes / directory.piece_size == piece) ++end;
        if (!write_slot_range(volume, directory, i, end - i, failure)) return false;
        i = end;
    }
    // Flushed before the entry itself changes, so that no order of landing leaves a long name without its entry.
    return first == index || volume_flush(volume, failure);
}

bool split_path(const std::string& path, std::vector<std::string>& parts, FatFailure& failure) {
    parts.clear();
    // The leading backslash may be left out. An empty path and a single backslash both give no
    // parts, which place_path takes as the root.
    std::size_t start = !path.empty() && path[0] == '\\' ? 1 : 0;
    if (start == path.size()) return true;
    std::string part;
    for (std::size_t i = start; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        // The second byte of a double-byte character can be 0x5C, the backslash's own value; taken
        // as a pair, it does not split the name.
        if (is_lead_byte(c) && i + 1 < path.size()) {
            part += path[i];
            part += path[++i];
        } else if (c == '\\') {
            if (part.empty()) return fail_with(failure, EINVAL, "the path has an empty name");
            parts.push_back(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
    if (part.empty()) return fail_with(failure, EINVAL, "the path ends with '\\'");
    parts.push_back(part);
    return true;
}

// Walks from the root to the directory that holds the last name. A missing last name is no
// failure: the result is true with exists false, and directory and name are set for creating it.
// The index counts only when exists is true. strict_name applies to the last name alone, as the
// directories before it must exist already.
bool place_path(FatVolume& volume, const std::string& path, bool strict_name, PathPlace& place, FatFailure& failure) {
    std::vector<std::string> parts;
    if (!split_path(path, parts, failure)) return false;
    Directory* directory = nullptr;
    if (!load_directory(volume, 0, directory, failure)) return false;
    place = PathPlace{};
    if (parts.empty()) {
        place.directory = directory;
        place.root = true;
        place.exists = true;
        return true;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        ShortName name;
        std::size_t index = 0;
        // A name that cannot be put in 8.3 form cannot be in the directory either, so both cases
        // give the same answer.
        if (!short_name(parts[i], false, name) || !find_slot(*directory, name, index))
            return fail_with(failure, ENOENT, "no such directory");
        const std::uint8_t* entry = slot(*directory, index);
        if ((entry[11] & fat_directory_bit) == 0) return fail_with(failure, ENOTDIR, parts[i] + " is a file");
        if (!load_directory(volume, entry_cluster(entry), directory, failure)) return false;
    }
    place.directory = directory;
    // For a new name the form is the caller's mistake; for a lookup it only means that no such
    // file exists.
    if (!short_name(parts.back(), strict_name, place.name))
        return fail_with(failure, strict_name ? EINVAL : ENOENT, "no valid 8.3 name");
    place.exists = find_slot(*directory, place.name, place.index);
    return true;
}
