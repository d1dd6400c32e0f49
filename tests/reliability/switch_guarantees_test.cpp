// What makes a switch durable and private, pinned where a test would
// otherwise not notice its loss: from the drive layer's operations of an
// undisturbed switch (the fault observer), each new start-up file is flushed
// to the disk after its last write and before it takes its live name, and
// the directories are flushed after the live names are replaced; and the
// new files are no more readable than an @LOAD file whose text they hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/main_driver.h"
#include "support/test_machine.h"
#include "switch_drive_state.h"

using namespace switch_faults;

namespace {

// The index of the first (or last) trace entry equal to entry; -1 if none.
long first_of(const std::vector<std::string>& trace, const std::string& entry) {
    const auto at = std::find(trace.begin(), trace.end(), entry);
    return at == trace.end() ? -1 : static_cast<long>(at - trace.begin());
}
long last_of(const std::vector<std::string>& trace, const std::string& entry) {
    const auto at = std::find(trace.rbegin(), trace.rend(), entry);
    return at == trace.rend() ? -1 : static_cast<long>(trace.rend() - at - 1);
}

}  // namespace

TEST(SwitchGuarantees, NewFilesAndTheDirectoryAreFlushedBeforeTheyCount) {
    Scenario s = switch_scenario();
    s.trace_file_operations = true;
    const RunResult r = run_scenario(s);
    ASSERT_EQ(r.end.how, EndKind::reset) << r.standard_error;
    const std::vector<std::string>& trace = r.file_trace;

    long last_replace = -1;
    for (const char* fresh : {"VEMRO_NR.TMP", "A:\\VEMRO_NC.TMP", "A:\\VEMRO_NA.TMP"}) {
        SCOPED_TRACE(fresh);
        const std::string name = fresh;
        const long created = first_of(trace, "create " + name);
        const long written = last_of(trace, "write " + name);
        const long flushed = last_of(trace, "flush " + name);
        const long closed = last_of(trace, "close " + name);
        const long replaced = last_of(trace, "rename " + name);
        ASSERT_GE(created, 0);
        EXPECT_LT(created, written);
        EXPECT_LT(written, flushed) << "the new file is not flushed after its last write";
        EXPECT_LT(flushed, closed);
        EXPECT_LT(closed, replaced) << "the new file takes its live name before it is on the disk";
        last_replace = std::max(last_replace, replaced);
    }
    // The directory of the start-up files and that of the restart batch.
    for (const char* live : {"A:\\CONFIG.SYS", "AUTO_RUN.BAT"}) {
        SCOPED_TRACE(live);
        EXPECT_GT(last_of(trace, std::string("flush ") + live), last_replace)
            << "the directory is not flushed after the live names are replaced";
    }
}

TEST(SwitchGuarantees, NewFilesAreNoMoreReadableThanTheLoadFilesTheyHold) {
    struct Case {
        const char* part;  // where the @LOAD line stands
        const char* definitions;
        const char* load_file;  // its mode
        int mode;
        const char* file;  // the new file that holds its text
    };
    const Case cases[] = {
        {"CONFIG", "*A\n@LOAD=SECRET.SYS\n#\nECHO A\n*End of File\n", "0600", 0600, "A:\\CONFIG.SYS"},
        {"CONFIG", "*A\n@LOAD=SECRET.SYS\n#\nECHO A\n*End of File\n", "0640", 0640, "A:\\CONFIG.SYS"},
        {"AUTOEXEC", "*A\nFILES=30\n#\n@LOAD=SECRET.SYS\n*End of File\n", "0600", 0600, "A:\\AUTO_RUN.BAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.load_file);
        InProcessMachine m;
        m.write_file("A:\\VEMRO.DAT", crlf(std::string("^DEF_START\n/T 0\n^DEF_END\n") + c.definitions));
        const std::string secret = m.write_file("A:\\SECRET.SYS", crlf("DEVICE=SECRET.SYS\n"));
        m.write_file("A:\\CONFIG.SYS", crlf("FILES=20\n"));
        m.write_file("A:\\AUTOEXEC.BAT", crlf("VEMRO\n"));
        m.write_file("A:\\IO.SYS", "");
        ASSERT_EQ(::chmod(secret.c_str(), static_cast<mode_t>(c.mode)), 0);
        m.keys({press('A'), wait_ms(100)});
        std::string program = machine.program_path;
        char* argv[] = {program.data(), nullptr};
        ProgramEnd end;
        try {
            vemro_main(1, argv);
        } catch (const ProgramEnd& e) {
            end = e;
        }
        ASSERT_EQ(end.how, EndKind::reset) << machine.standard_error_record;
        struct stat info;
        ASSERT_EQ(::stat((m.root + "/a/" + std::string(c.file).substr(3)).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777 & ~static_cast<mode_t>(c.mode | 0600), 0u)
            << c.file << " is " << std::oct << (info.st_mode & 0777);
    }
}
