// A boot switch whose drive fails at every file operation in turn, on a full
// disk and on a write-protected drive: it either completes as if nothing had
// happened or ends with the fatal code of the step that failed, and the
// previous start-up files are never lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_machine.h"
#include "switch_drive_state.h"

using namespace switch_faults;

namespace {

const char* fatal_message(int code) {
    switch (code) {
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
    if (kind == "rename") return 52;
    if (path == "A:\\VEMRO.DAT") return 0;        // the option block, beside the program: defaults instead
    if (path == "VEMRO.DAT") {
        if (kind == "close") return 0;             // a file only read loses nothing
        return definition_reads == 1 ? 54 : 53;    // the reader; the switch
    }
    if (path == "LOADC.SYS" || path == "LOADA.BAT") return kind == "read" ? 55 : 0;
    if (path == "VEMRO.FST" || path == "VEMRO.LOG") return 0;  // a cache and a log never stop a switch
    return 53;                                     // the restart batch, CONFIG.SYS, AUTOEXEC.BAT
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
    }
}

// A fast-start file after its two stamp lines.
std::string without_stamp(const std::string& fast_start) {
    const std::size_t first = fast_start.find('\n');
    const std::size_t second = first == std::string::npos ? first : fast_start.find('\n', first + 1);
    return second == std::string::npos ? fast_start : fast_start.substr(second + 1);
}

struct Reference {
    std::vector<std::string> trace;
    std::map<std::string, std::string> files;
    std::size_t written = 0;  // bytes the switch writes, the fast-start file included
    std::size_t log = 0;
    std::string fast_start;
};

Reference undisturbed_run() {
    Scenario s = switch_scenario();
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
    ref.log = r.file("A:\\VEMRO.LOG").size();
    ref.fast_start = r.file("A:\\VEMRO.FST");
    EXPECT_GT(ref.log, 0u);
    return ref;
}

}  // namespace

TEST(SwitchUnderFaults, EveryFailingFileOperationEndsAsDocumentedAndLosesNothing) {
    const Reference ref = undisturbed_run();
    ASSERT_GT(ref.trace.size(), 40u);

    std::map<int, int> outcomes;  // code to the number of fault points that gave it
    long n = 1;
    for (;; ++n) {
        Scenario s = switch_scenario();
        s.faults.fail_at = n;
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed) << n;
        if (r.file_operations < n) {  // the run ended before the n-th operation
            expect_outcome(r, 0, ref.files, "past the last operation");
            break;
        }
        const std::string label = "operation " + std::to_string(n) + " (" + ref.trace[static_cast<std::size_t>(n - 1)] + ")";
        const int code = expected_code(ref.trace, static_cast<std::size_t>(n));
        expect_outcome(r, code, ref.files, label);
        expect_nothing_lost(s, r, label);
        ++outcomes[code];
    }
    EXPECT_EQ(static_cast<std::size_t>(n - 1), ref.trace.size());
    // Every kind of ending was reached by some fault point.
    for (int code : {0, 52, 53, 54, 55}) EXPECT_GT(outcomes[code], 0) << code;
    std::printf("[ fault points ] %ld tried: %d completed, %d x 52, %d x 53, %d x 54, %d x 55\n", n - 1, outcomes[0],
                outcomes[52], outcomes[53], outcomes[54], outcomes[55]);
}

TEST(SwitchUnderFaults, FullDiskEndsWith53UntilEverythingFits) {
    const Reference ref = undisturbed_run();
    std::vector<long> limits = {0, 1, 2};
    const long needed = static_cast<long>(ref.written);
    for (long l : {needed - 1, needed, needed + 1, needed + static_cast<long>(ref.log) - 1,
                   needed + static_cast<long>(ref.log)})
        limits.push_back(l);
    for (long l = 5; l < needed; l += 41) limits.push_back(l);

    for (long limit : limits) {
        Scenario s = switch_scenario();
        s.faults.write_limit = limit;
        const RunResult r = run_scenario(s);
        const std::string label = "disk space " + std::to_string(limit);
        // A cut fast-start file or log never stops the switch; a cut start-up file does.
        expect_outcome(r, limit >= needed ? 0 : 53, ref.files, label);
        expect_nothing_lost(s, r, label);
        // A fast-start file is whole or empty, never cut: a cut one could pass
        // for current. Its stamp lines follow the definition file's own time.
        const std::string fast_start = r.file("A:\\VEMRO.FST");
        EXPECT_TRUE(fast_start.empty() || without_stamp(fast_start) == without_stamp(ref.fast_start)) << label;
    }
}

TEST(SwitchUnderFaults, WriteProtectedDriveEndsWith52Or53AndChangesNothing) {
    struct Case {
        const char* name;
        bool autoexec, config;
        int code;
    };
    for (const Case& c : {Case{"both start-up files", true, true, 52}, Case{"CONFIG.SYS only", false, true, 52},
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
