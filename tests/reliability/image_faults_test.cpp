// A boot switch on a disk-image drive whose every write fails in turn: the
// n-th write or flush of the image (the FAT code's one place for them), and
// the n-th file operation of the drive layer. Each run ends with the switch
// complete, or with a fatal error and every file of the volume byte for byte
// as before; the volume stays consistent but for lost clusters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "support/disk_images.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;
using namespace disk_images;

namespace {

const std::map<std::string, std::string>& tree() {
    static const std::map<std::string, std::string> files = {
        {"VEMRO.DAT", crlf("^DEF_START\n/T 0\n/L ON\n^DEF_END\n*Chosen\nFILES=30\n@LOAD=DEV\\PART.SYS\n#\n"
                           "ECHO CHOSEN\n@LOAD=DEV\\MORE.BAT\n*Other\n#\n*End of File\n")},
        {"CONFIG.SYS", crlf("FILES=20\n")},
        {"AUTOEXEC.BAT", crlf("ECHO USER\n")},
        {"IO.SYS", "system"},
        {"DEV\\PART.SYS", crlf("BUFFERS=40\n")},
        {"DEV\\MORE.BAT", crlf("ECHO MORE\n")},
    };
    return files;
}

// The volume's files that a failed switch must leave as they were: all but
// the cache and the log, which may be written before the switch fails.
std::map<std::string, std::string> switch_files(const Volume& volume) {
    std::map<std::string, std::string> files = volume.files();
    files.erase("VEMRO.FST");
    files.erase("VEMRO.LOG");
    return files;
}

struct Template {
    std::shared_ptr<TemporaryTree> keep;
    std::string dir, image;
    long offset = 0;
};

Template make_template(const char* maker) {
    Template t;
    char name[] = "/tmp/vemro-image-faults.XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
    t.dir = name;
    t.keep = std::make_shared<TemporaryTree>(t.dir);
    t.image = t.dir + "/template.img";
    t.offset = make_image(maker, t.image).at(0);
    const Volume volume{t.image, t.offset};
    for (const auto& [file, bytes] : tree()) volume.put(file, bytes, t.dir + "/scratch");
    return t;
}

// A run of the menu that chooses configuration A on a fresh copy of the image.
RunResult choose_on_copy(const Template& t, const std::string& copy, long image_fail, long file_fail) {
    fs::copy_file(t.image, copy, fs::copy_options::overwrite_existing);
    Scenario s;
    s.environment["VEMRO_DRIVES"] = "A=" + copy;
    s.script = {wait_ms(200), press('A'), wait_ms(200)};
    s.image_write_fail_at = image_fail;
    s.faults.fail_at = file_fail;
    return run_scenario(s);
}

// Seconds of real time for the whole test (a quarter for each kind and
// fault source); raise it to try every fault point of each.
long budget_seconds() {
    const char* value = std::getenv("VEMRO_IMAGE_FAULT_SECONDS");
    return value ? std::atol(value) : 28;
}

// 1 to count, every 8th first, then every 4th ..., so that a run cut by the
// time budget has tried points all over the switch.
std::vector<long> spread_order(long count) {
    std::vector<long> order;
    std::vector<bool> taken(static_cast<std::size_t>(count) + 1, false);
    for (long step : {8L, 4L, 2L, 1L})
        for (long n = step; n <= count; n += step)
            if (!taken[static_cast<std::size_t>(n)]) {
                taken[static_cast<std::size_t>(n)] = true;
                order.push_back(n);
            }
    return order;
}

}  // namespace

TEST(ImageSwitchUnderFaults, EveryFailingImageWriteEndsCompleteOrAsBefore) {
    for (const char* maker : {"pc98_2hd_fdi", "hdi_pc98_256"}) {
        SCOPED_TRACE(maker);
        const Template t = make_template(maker);
        const std::string copy = t.dir + "/drive.img";
        const Volume volume{copy, t.offset};
        const bool fsck = std::string(maker) != "hdi_pc98_256";
        fs::copy_file(t.image, copy);
        const auto before = switch_files(volume);

        const RunResult clean = choose_on_copy(t, copy, 0, 0);
        ASSERT_EQ(clean.end.how, EndKind::reset) << clean.standard_error << clean.host_notes;
        const auto after = switch_files(volume);
        ASSERT_NE(after, before);
        ASSERT_GT(clean.image_writes, 20);
        ASSERT_GT(clean.file_operations, 20);

        int complete = 0, as_before = 0, tried = 0, writes_tried = 0;
        // Every image write in turn, then every operation of the drive layer.
        for (const bool image_writes : {true, false}) {
            const long count = image_writes ? clean.image_writes : clean.file_operations;
            const std::time_t deadline = std::time(nullptr) + budget_seconds() / 4;
            for (const long n : spread_order(count)) {
                if (std::time(nullptr) >= deadline) break;
                const std::string label =
                    std::string(image_writes ? "image write " : "file operation ") + std::to_string(n);
                const RunResult r = choose_on_copy(t, copy, image_writes ? n : 0, image_writes ? 0 : n);
                ASSERT_FALSE(r.crashed) << label;
                const auto now = switch_files(volume);
                if (r.end.how == EndKind::reset) {
                    EXPECT_EQ(now, after) << label << ": a switch that reports success is complete";
                    ++complete;
                } else {
                    EXPECT_EQ(r.end.status, 1) << label;
                    EXPECT_EQ(now, before) << label << ": a failed switch leaves every file as it was\n"
                                           << r.host_notes;
                    ++as_before;
                }
                EXPECT_EQ(volume.problems(fsck, t.dir + "/scratch", true), "") << label;
                ++tried;
                if (image_writes) ++writes_tried;
            }
        }
        EXPECT_GT(as_before, 0) << "no fault stopped the switch";
        std::printf(
            "%s: %d faults tried (%d of %ld image writes, %d of %ld file operations): %d complete, %d as "
            "before\n",
            maker, tried, writes_tried, clean.image_writes, tried - writes_tried, clean.file_operations, complete,
            as_before);
    }
}
