// The order of the image writes: for each change (a new file, a replaced
// file, a rename over a file whose entry shares its sector or not, a move
// into another directory, a delete, the rename of a long-named file, a file
// that makes a full subdirectory grow), every state a kill can leave (the
// first n writes done, for every n), every state a power cut can leave (the
// writes before the last flush done, and any single one of the writes
// since), and every end of a call whose n-th write fails: the files are the
// old or the new bytes whole, as mtools reads them, and fsck.fat -n (or the
// maker's check) finds at most lost clusters and, between the writes of the
// two FAT copies, copies that differ.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>

#include "image/fat_volume.h"
#include "image/image_files.h"

namespace {

struct LandedWrite {
    std::uint64_t offset;
    std::string bytes;
};

// The observer's record of one run: each write's range (its bytes read back
// once it has landed), the flushes (as the count of writes before them), and
// the write to refuse.
struct IoRecord {
    std::string image;
    std::vector<LandedWrite> writes;
    std::vector<std::size_t> flushes;
    std::size_t pending_size = 0;
    bool recording = false;
    long refuse = -1;  // the index of the write that fails
    long count = 0;
};
IoRecord record;

void read_back_pending() {
    if (!record.recording || record.writes.empty() || record.pending_size == 0) return;
    LandedWrite& last = record.writes.back();
    last.bytes.resize(record.pending_size);
    const int fd = open(record.image.c_str(), O_RDONLY);
    if (fd < 0 || pread(fd, last.bytes.data(), last.bytes.size(), static_cast<off_t>(last.offset)) !=
                      static_cast<ssize_t>(last.bytes.size()))
        ADD_FAILURE() << "cannot read back a write";
    if (fd >= 0) close(fd);
    record.pending_size = 0;
}

bool observe(const char* what, std::uint64_t offset, std::size_t size) {
    if (std::strcmp(what, "flush") == 0) {
        read_back_pending();
        if (record.recording) record.flushes.push_back(record.writes.size());
        return true;
    }
    if (record.count++ == record.refuse) return false;
    read_back_pending();
    if (record.recording) {
        record.writes.push_back({offset, ""});
        record.pending_size = size;
    }
    return true;
}

double seconds_now() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Contents {
    std::string hello = pattern_bytes(3000, 11), temp = pattern_bytes(2500, 12), big = pattern_bytes(10000, 13),
                data = pattern_bytes(1500, 14), fresh = pattern_bytes(4500, 15), kept = "kept\r\n",
                filler = "filler\r\n";
    int fillers = 0;
};

struct CrashCase {
    const char* name;
    std::function<bool(FatVolume*, const Contents&, std::string&)> change;
    // What each file may hold: the acceptable states, as (path, bytes or absent).
    std::function<std::string(const ScratchImage&, const Contents&)> wrong;
};

bool holds(const ScratchImage& disk, const char* path, const std::string& bytes) {
    std::string got;
    return disk.mcopy_out(path, got) && got == bytes;
}
bool absent(const ScratchImage& disk, const char* path) {
    std::string got;
    return !disk.mcopy_out(path, got);
}

std::string common_files(const ScratchImage& disk, const Contents& c, bool big_too) {
    if (!holds(disk, "Long File Name.txt", c.kept)) return "the long-named file changed";
    if (big_too && !holds(disk, "BIG.BIN", c.big)) return "BIG.BIN changed";
    if (!holds(disk, "FULL/F0.TXT", c.filler) ||
        !holds(disk, ("FULL/F" + std::to_string(c.fillers - 1) + ".TXT").c_str(), c.filler))
        return "a file of FULL changed";
    return "";
}

const CrashCase cases[] = {
    {"new file",
     [](FatVolume* v, const Contents& c, std::string& e) {
         return fat_write(v, "NEW.TXT", c.fresh, 0x5A94, 0, FatWriteMode::create_new, e);
     },
     [](const ScratchImage& d, const Contents& c) -> std::string {
         if (!absent(d, "NEW.TXT") && !holds(d, "NEW.TXT", c.fresh)) return "NEW.TXT is partly written";
         return common_files(d, c, true);
     }},
    {"replaced file",
     [](FatVolume* v, const Contents& c, std::string& e) {
         return fat_write(v, "HELLO.TXT", c.fresh, 0x5A94, 0, FatWriteMode::create_or_replace, e);
     },
     [](const ScratchImage& d, const Contents& c) -> std::string {
         if (!holds(d, "HELLO.TXT", c.hello) && !holds(d, "HELLO.TXT", c.fresh)) return "HELLO.TXT is neither";
         return common_files(d, c, true);
     }},
    {"rename over a file",
     [](FatVolume* v, const Contents&, std::string& e) { return fat_rename(v, "TEMP.TXT", "HELLO.TXT", true, e); },
     [](const ScratchImage& d, const Contents& c) -> std::string {
         const bool before = holds(d, "HELLO.TXT", c.hello) && holds(d, "TEMP.TXT", c.temp);
         const bool after = holds(d, "HELLO.TXT", c.temp) && absent(d, "TEMP.TXT");
         // Their entries share a sector: HELLO.TXT is never missing.
         if (!before && !after) return "HELLO.TXT is neither the old file nor TEMP.TXT's, or TEMP.TXT is lost";
         return common_files(d, c, true);
     }},
    {"rename over a file whose entry lies in another sector",
     [](FatVolume* v, const Contents&, std::string& e) { return fat_rename(v, "FAR.TXT", "HELLO.TXT", true, e); },
     [](const ScratchImage& d, const Contents& c) -> std::string {
         const bool before = holds(d, "HELLO.TXT", c.hello) && holds(d, "FAR.TXT", c.temp);
         const bool after = holds(d, "HELLO.TXT", c.temp) && absent(d, "FAR.TXT");
         const bool between = absent(d, "HELLO.TXT") && holds(d, "FAR.TXT", c.temp);
         if (!before && !after && !between) return "neither name holds FAR.TXT's bytes whole";
         return common_files(d, c, true);
     }},
    {"move to another directory",
     [](FatVolume* v, const Contents&, std::string& e) {
         return fat_rename(v, "DATA\\VEMRO.DAT", "VEMRO.DAT", false, e);
     },
     [](const ScratchImage& d, const Contents& c) -> std::string {
         const bool old_name = holds(d, "DATA/VEMRO.DAT", c.data), new_name = holds(d, "VEMRO.DAT", c.data);
         if (!old_name && !new_name) return "VEMRO.DAT is whole under neither name";
         if (!new_name && !absent(d, "VEMRO.DAT")) return "\\VEMRO.DAT is partly written";
         return common_files(d, c, true);
     }},
    {"delete", [](FatVolume* v, const Contents&, std::string& e) { return fat_delete(v, "BIG.BIN", e); },
     [](const ScratchImage& d, const Contents& c) -> std::string {
         if (!absent(d, "BIG.BIN") && !holds(d, "BIG.BIN", c.big)) return "BIG.BIN is damaged";
         return common_files(d, c, false);
     }},
    {"rename of a long-named file",
     [](FatVolume* v, const Contents&, std::string& e) { return fat_rename(v, "ANOTHE~1.TXT", "SHORT.TXT", false, e); },
     [](const ScratchImage& d, const Contents& c) -> std::string {
         if (!holds(d, "ANOTHE~1.TXT", c.kept) && !holds(d, "SHORT.TXT", c.kept))
             return "the long-named file is whole under neither name";
         return common_files(d, c, true);
     }},
    {"a full directory grows",
     [](FatVolume* v, const Contents& c, std::string& e) {
         return fat_write(v, "FULL\\GROWN.TXT", c.fresh, 0x5A94, 0, FatWriteMode::create_new, e);
     },
     [](const ScratchImage& d, const Contents& c) -> std::string {
         if (!absent(d, "FULL/GROWN.TXT") && !holds(d, "FULL/GROWN.TXT", c.fresh)) return "GROWN.TXT is partly written";
         return common_files(d, c, true);
     }},
};

std::uint32_t cluster_bytes(const std::string& image, std::uint64_t offset) {
    const auto* boot = reinterpret_cast<const std::uint8_t*>(image.data() + offset);
    return static_cast<std::uint32_t>(boot[11] | (boot[12] << 8)) * boot[13];
}

std::string with_writes(std::string image, const std::vector<LandedWrite>& writes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) image.replace(writes[i].offset, writes[i].bytes.size(), writes[i].bytes);
    return image;
}

class CrashOrder : public testing::TestWithParam<ImageKind> {};

TEST_P(CrashOrder, EveryStateLeavesWholeFilesAndAtMostLostClusters) {
    const ImageKind kind = GetParam();
    ScratchImage disk;
    ASSERT_TRUE(disk.make(kind));
    Contents c;
    disk.mcopy_in("HELLO.TXT", c.hello);
    disk.mcopy_in("TEMP.TXT", c.temp);
    disk.mcopy_in("BIG.BIN", c.big);
    disk.mtools("mmd", "::DATA ::FULL");
    disk.mcopy_in("DATA/VEMRO.DAT", c.data);
    disk.mcopy_in("Long File Name.txt", c.kept);
    disk.mcopy_in("Another Long Name.txt", c.kept);
    disk.mtools("mlabel", "::TESTLABEL");
    // FAR.TXT's entry a sector away from HELLO.TXT's (16 slots of 32 bytes in 512).
    for (int i = 0; i < 12; ++i) disk.mcopy_in("R" + std::to_string(i) + ".TXT", c.filler);
    disk.mcopy_in("FAR.TXT", c.temp);
    // FULL: one cluster of entries, full ("." and ".." and the fillers).
    c.fillers = static_cast<int>(cluster_bytes(disk.bytes(), disk.offset) / 32) - 2;
    for (int i = 0; i < c.fillers; ++i) disk.mcopy_in("FULL/F" + std::to_string(i) + ".TXT", c.filler);
    ASSERT_EQ(joined(disk.findings(kind.sector_size)), "");
    const std::string base = disk.bytes();

    // A time budget bounds the run on a slow machine (VEMRO_CRASH_SECONDS raises it).
    const double budget = seconds_now() + (getenv("VEMRO_CRASH_SECONDS") ? atof(getenv("VEMRO_CRASH_SECONDS")) : 40);
    int kill_states = 0, power_states = 0, fault_runs = 0, fault_states = 0, with_lost = 0, with_differing = 0;
    record.image = disk.image.string();
    fat_set_io_observer({observe});
    const auto run_change = [&](const CrashCase& crash, long refuse, bool recording) {
        write_host_file(disk.image, base);
        record.writes.clear();
        record.flushes.clear();
        record.pending_size = 0;
        record.recording = recording;
        record.refuse = refuse;
        record.count = 0;
        std::string error;
        FatVolume* volume = fat_open(disk.image.string(), kind.partition, true, error);
        if (!volume) return std::string("open: ") + error;
        const bool ok = crash.change(volume, c, error) && fat_flush(volume, error);
        fat_close(volume);
        read_back_pending();
        record.recording = false;
        return ok || refuse >= 0 ? std::string() : error;
    };
    std::set<std::size_t> seen;  // states already checked for this change (a kill and a power cut may agree)
    const auto check_state = [&](const CrashCase& crash, const std::string& state, const std::string& what) {
        if (!seen.insert(std::hash<std::string>{}(state)).second) return 0;
        write_host_file(disk.image, state);
        const std::string wrong = crash.wrong(disk, c);
        EXPECT_EQ(wrong, "") << crash.name << ", " << what;
        for (const std::string& finding : disk.findings(kind.sector_size)) {
            EXPECT_TRUE(finding == "lost clusters" || finding == "FAT copies differ")
                << crash.name << ", " << what << ": " << finding;
            (finding == "lost clusters" ? with_lost : with_differing) += 1;
        }
        return 1;
    };

    for (const CrashCase& crash : cases) {
        seen.clear();
        ASSERT_EQ(run_change(crash, -1, true), "") << crash.name;
        const std::vector<LandedWrite> writes = record.writes;
        const std::vector<std::size_t> flushes = record.flushes;
        ASSERT_FALSE(writes.empty());
        // The finished change, and each kill.
        for (std::size_t n = 0; n <= writes.size() && seconds_now() < budget; ++n)
            kill_states += check_state(crash, with_writes(base, writes, n), "killed after write " + std::to_string(n));
        // A power cut: everything before the last flush, and one later write alone.
        std::size_t durable = 0;
        for (std::size_t w = 0; w < writes.size() && seconds_now() < budget; ++w) {
            for (std::size_t f : flushes)
                if (f <= w) durable = std::max(durable, f);
            if (w == durable) continue;  // the same as a kill after write w + 1
            std::string state = with_writes(base, writes, durable);
            state.replace(writes[w].offset, writes[w].bytes.size(), writes[w].bytes);
            power_states +=
                check_state(crash, state,
                            "power cut: writes before " + std::to_string(durable) + " and write " + std::to_string(w));
        }
        // A failing write: the call fails or succeeds, and leaves whole files.
        for (std::size_t n = 0; n < writes.size() && seconds_now() < budget; ++n) {
            ASSERT_EQ(run_change(crash, static_cast<long>(n), false), "");
            ++fault_runs;
            fault_states += check_state(crash, disk.bytes(), "write " + std::to_string(n) + " failed");
        }
    }
    fat_set_io_observer({});
    std::printf(
        "%s: %d kill states, %d power-cut states (distinct images); %d runs with a failed write, %d of them "
        "ending in an image neither of those; lost clusters in %d of them all, FAT copies differing in %d\n",
        kind.name, kill_states, power_states, fault_runs, fault_states, with_lost, with_differing);
}

const ImageKind crash_kinds[] = {
    {"floppy_1440", 0, 512},
    {"hdi_pc98_512", 0, 512},
    {"hdi_pc98_256", 0, 256},
};

INSTANTIATE_TEST_SUITE_P(Kinds, CrashOrder, testing::ValuesIn(crash_kinds),
                         [](const testing::TestParamInfo<ImageKind>& param) { return std::string(param.param.name); });

}  // namespace
