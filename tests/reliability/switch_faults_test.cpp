// A boot switch whose drive fails at every file operation in turn, on a full
// disk and on a write-protected drive: it either completes as if nothing had
// happened or ends with the fatal code of the step that failed, and the
// previous start-up files are never lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "bootswitch/dosbox_boot.h"
#include "platform/dos_clock.h"
#include "support/test_machine.h"
#include "switch_drive_state.h"

using namespace switch_faults;

namespace {

const char* fatal_message(int code) {
    switch (code) {
        case 51: return "\nファイルが削除できませんでした。(3)\n";
        case 52: return "\nファイル名の変更が出来ませんでした。(5)\n";
        case 53: return "\nファイルが作成できませんでした。(2)\n";
        case 54: return "\nデータファイルが見つかりませんでした。(1)\n";
        case 55: return "\n@LOAD=で指定されたファイルが見つかりませんでした。(6)\n";
        default: return "";
    }
}

const char* const switch_outputs[] = {"A:\\CONFIG.SYS", "A:\\AUTOEXEC.BAT", "A:\\AUTO_RUN.BAT", "A:\\VEMRO_C.TMP",
                                      "A:\\VEMRO_A.TMP"};

// The outcome when operation n of the undisturbed run (its trace) fails:
// 0 for a completed switch, else the fatal code.
int expected_code(const std::vector<std::string>& trace, std::size_t n) {
    int definition_reads = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (trace[i] == "read VEMRO.DAT") ++definition_reads;
    const std::string& op = trace[n - 1];
    const std::string kind = op.substr(0, op.find(' '));
    const std::string path = op.substr(op.find(' ') + 1);
    if (path == "A:\\VEMRO.DAT") return 0;  // the option block, beside the program: defaults instead
    if (path == "VEMRO.DAT") {
        if (kind == "close") return 0;           // a file only read loses nothing
        return definition_reads == 1 ? 54 : 53;  // the reader; the switch's check and its copy
    }
    if (path == "LOADC.SYS" || path == "LOADA.BAT") return kind == "read" ? 55 : 0;
    if (path == "VEMRO.FST" || path == "VEMRO.LOG") return 0;  // a cache and a log never stop a switch
    if (kind == "rename" || kind == "link") return 52;         // keeping a previous file, replacing a live one
    if (kind == "delete") return 51;                           // the previous restart batch, kept for an undo
    return 53;                                                 // creating, writing, flushing and closing the new files
}

void expect_outcome(const RunResult& r, int code, const std::map<std::string, std::string>& reference,
                    const std::string& label) {
    ASSERT_FALSE(r.crashed) << label << " signal " << r.signal;
    if (code == 0) {
        EXPECT_EQ(r.end.how, EndKind::reset) << label;
        EXPECT_EQ(r.end.status, 0) << label;
        EXPECT_EQ(r.standard_error, "") << label;
        for (const char* path : switch_outputs) EXPECT_EQ(r.file(path), reference.at(path)) << label << ": " << path;
    } else {
        EXPECT_EQ(r.end.how, EndKind::exit) << label;
        EXPECT_EQ(r.end.status, 1) << label;
        EXPECT_EQ(r.standard_error, fatal_message(code)) << label;
        // The switch's own failures explain themselves to the host.
        if (code != 54) {
            EXPECT_EQ(r.host_notes.rfind("vemro: fatal error " + std::to_string(code) + ": ", 0), 0u)
                << label << ": " << r.host_notes;
        }
    }
}

// Bytes of the fast-start file's two stamp lines in this run: the
// definition file's packed date and time, which follow the moment the
// scenario wrote it.
std::size_t stamp_lines_size(const RunResult& r) {
    struct stat st;
    if (::stat(r.host_path("A:\\VEMRO.DAT").c_str(), &st) != 0) return 0;
    struct tm local;
    localtime_r(&st.st_mtime, &local);
    const DosDateTime when{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                           local.tm_hour,        local.tm_min,     local.tm_sec,  0};
    return std::to_string(pack_dos_date(when)).size() + std::to_string(pack_dos_time(when)).size() + 4;
}

// A fast-start file after its two stamp lines.
std::string without_stamp(const std::string& fast_start) {
    const std::size_t first = fast_start.find('\n');
    const std::size_t second = first == std::string::npos ? first : fast_start.find('\n', first + 1);
    return second == std::string::npos ? fast_start : fast_start.substr(second + 1);
}

// A dosbox boot of the tree runs the user's own AUTOEXEC.BAT.
void expect_user_boot(const RunResult& r, const std::string& label) {
    ASSERT_TRUE(boot_in_dosbox(r.root, 'A')) << label << ": see " << r.root << "/dosbox.log";
    EXPECT_TRUE(r.exists("A:\\USERRAN.TXT")) << label;
}

struct Reference {
    std::vector<std::string> trace;
    std::map<std::string, std::string> files;
    std::size_t written = 0;  // bytes the switch writes, the fast-start file without its stamp included
    std::size_t log = 0;
    std::size_t stamp = 0;  // the fast-start file's stamp lines
    std::string fast_start;
};

Reference undisturbed_run(bool rebuild_first = false) {
    Scenario s = switch_scenario(rebuild_first);
    s.trace_file_operations = true;
    const RunResult r = run_scenario(s);
    Reference ref;
    EXPECT_EQ(r.end.how, EndKind::reset);
    ref.trace = r.file_trace;
    for (const char* path : switch_outputs) ref.files[path] = r.file(path);
    EXPECT_EQ(ref.files["A:\\VEMRO_C.TMP"], previous_config);
    EXPECT_EQ(ref.files["A:\\VEMRO_A.TMP"], previous_autoexec);
    for (const char* path : {"A:\\VEMRO.FST", "A:\\AUTO_RUN.BAT", "A:\\CONFIG.SYS", "A:\\AUTOEXEC.BAT"})
        ref.written += r.file(path).size();
    ref.stamp = stamp_lines_size(r);
    ref.written -= ref.stamp;
    ref.log = r.file("A:\\VEMRO.LOG").size();
    ref.fast_start = r.file("A:\\VEMRO.FST");
    EXPECT_GT(ref.log, 0u);
    return ref;
}

}  // namespace

TEST(SwitchUnderFaults, EveryFailingFileOperationEndsWithItsCodeAndLosesNothing) {
    long tried = 0;
    for (const bool rebuild_first : {false, true}) {
        const Reference ref = undisturbed_run(rebuild_first);
        ASSERT_GT(ref.trace.size(), 40u);
        const char* const run = rebuild_first ? "after a rebuild from the fast-start file" : "at the first pass";

        std::map<int, int> outcomes;  // code to the number of fault points that gave it
        long n = 1;
        for (;; ++n) {
            Scenario s = switch_scenario(rebuild_first);
            s.faults.fail_at = n;
            const RunResult r = run_scenario(s);
            ASSERT_FALSE(r.crashed) << run << " " << n;
            if (r.file_operations < n) {  // the run ended before the n-th operation
                expect_outcome(r, 0, ref.files, "past the last operation");
                break;
            }
            const std::string label = std::string(run) + ", operation " + std::to_string(n) + " (" +
                                      ref.trace[static_cast<std::size_t>(n - 1)] + ")";
            const int code = expected_code(ref.trace, static_cast<std::size_t>(n));
            expect_outcome(r, code, ref.files, label);
            expect_nothing_lost(s, r, label);
            if (code != 0) expect_drive_as_before(s, r, label);
            // The next boot after the first failure of each kind starts the user's files.
            if (code != 0 && outcomes[code] == 0) expect_user_boot(r, label);
            ++outcomes[code];
        }
        EXPECT_EQ(static_cast<std::size_t>(n - 1), ref.trace.size()) << run;
        // Every kind of ending was reached by some fault point.
        for (int code : {0, 51, 52, 53, 54, 55}) EXPECT_GT(outcomes[code], 0) << run << " " << code;
        std::printf("[ fault points ] %s: %ld tried: %d completed, %d x 51, %d x 52, %d x 53, %d x 54, %d x 55\n", run,
                    n - 1, outcomes[0], outcomes[51], outcomes[52], outcomes[53], outcomes[54], outcomes[55]);
        tried += n - 1;
    }
    EXPECT_GT(tried, 100);
}

TEST(SwitchUnderFaults, FullDiskEndsWith53UntilEverythingFits) {
    const Reference ref = undisturbed_run();
    std::vector<long> limits = {0, 1, 2};
    const long needed_but_stamp = static_cast<long>(ref.written);
    const long needed = needed_but_stamp + static_cast<long>(ref.stamp);
    for (long l :
         {needed - 1, needed, needed + 1, needed + static_cast<long>(ref.log) - 1, needed + static_cast<long>(ref.log)})
        limits.push_back(l);
    for (long l = 5; l < needed; l += 41) limits.push_back(l);

    for (long limit : limits) {
        Scenario s = switch_scenario();
        s.faults.write_limit = limit;
        const RunResult r = run_scenario(s);
        const std::string label = "disk space " + std::to_string(limit);
        // A cut fast-start file or log never stops the switch; a cut start-up file does.
        const long fits = needed_but_stamp + static_cast<long>(stamp_lines_size(r));
        expect_outcome(r, limit >= fits ? 0 : 53, ref.files, label);
        expect_nothing_lost(s, r, label);
        if (limit < fits) expect_drive_as_before(s, r, label);
        if (limit == needed - 1) expect_user_boot(r, label);  // the disk full at the very last byte
        // A fast-start file is whole or empty, never cut: a cut one could pass
        // for current. Its stamp lines follow the definition file's own time.
        const std::string fast_start = r.file("A:\\VEMRO.FST");
        EXPECT_TRUE(fast_start.empty() || without_stamp(fast_start) == without_stamp(ref.fast_start)) << label;
    }
}

TEST(SwitchUnderFaults, WriteProtectedDriveEndsWith53AndChangesNothing) {
    struct Case {
        const char* name;
        bool autoexec, config;
        int code;
    };
    // The new files are created first, before anything else changes.
    for (const Case& c : {Case{"both start-up files", true, true, 53}, Case{"CONFIG.SYS only", false, true, 53},
                          Case{"no start-up files", false, false, 53}}) {
        Scenario s = switch_scenario();
        if (!c.autoexec) s.files.erase("A:\\AUTOEXEC.BAT");
        if (!c.config) s.files.erase("A:\\CONFIG.SYS");
        s.read_only_drives = {'A'};
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed) << c.name;
        EXPECT_EQ(r.end.how, EndKind::exit) << c.name;
        EXPECT_EQ(r.end.status, 1) << c.name;
        EXPECT_EQ(r.standard_error, fatal_message(c.code)) << c.name;
        // Not a byte changed: every file as it was, and no new one.
        for (const auto& [path, bytes] : s.files) EXPECT_EQ(r.file(path), bytes) << c.name << ": " << path;
        for (const auto& [name, bytes] : files_in(r.root + "/a"))
            EXPECT_TRUE(s.files.count("A:\\" + name)) << c.name << ": new file " << name;
    }
}
