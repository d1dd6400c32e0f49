#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "deffile/fast_start.h"
#include "deffile/pass_fixture.h"
#include "state/program_state.h"
#include "support/example_files.h"
#include "support/test_machine.h"

namespace {

// 1992-12-05 06:08:04 packs to date 6533 and time 12546.
constexpr DosDateTime stamp_time{.year = 1992, .month = 12, .day = 5, .hour = 6, .minute = 8, .second = 4};
const std::string stamp_lines = "6533\n12546\n";

DosDateTime at_second(int second) {
    DosDateTime when = stamp_time;
    when.second = second;
    return when;
}

struct FastStart : testing::Test {
    // The clock two minutes after the definition file's stamp: a fast-start
    // file takes its exact time only when it is older than two seconds.
    InProcessMachine m{25, DosDateTime{1992, 12, 5, 6, 8, 10, 0, 0}};
    std::string definition_host;
    void write_definition(const std::string& text, const DosDateTime& when = stamp_time) {
        definition_host = m.write_file("A:\\VEMRO.DAT", crlf(text));
        set_last_write(definition_host, when);
    }
    std::string fast_start() const { return m.read_file("A:\\VEMRO.FST"); }
    bool fast_start_exists() const { return ::access((m.root + "/a/VEMRO.FST").c_str(), F_OK) == 0; }
    void remove_fast_start() { ::unlink((m.root + "/a/VEMRO.FST").c_str()); }
};

TEST_F(FastStart, ExampleFileCopiedByteForByte) {
    write_definition(example_definition_file);
    run_reader_pass();
    EXPECT_EQ(fast_start(),
              crlf(stamp_lines + "*MS-DOS standard\n^L=5\n&A\n>>>\nStandard configuration of drive A:.\n<<<\n"
                                 "*Utilities from floppy\n^L=14\n&B\n*End of File\n^L=17\n"));

    // Read through the fast-start file, the free slots keep the line of
    // "*End of File" in the definition file.
    run_reader_pass();
    EXPECT_EQ(systems.entries[0].line_number, 5);
    EXPECT_EQ(systems.entries[1].line_number, 14);
    for (int slot = 2; slot < slot_total; ++slot) EXPECT_EQ(systems.entries[slot].line_number, 17) << slot;
}

TEST_F(FastStart, EveryCopiedKindByteForByte) {
    write_definition(
        "; leading comment\n^DEF_START\n/T 10\n; option comment\n^DEF_END\n; comment\n"
        "^EDIT=VZ $D +$L\n^RB=PARK\n^FUNC=\"BACKUP\" BACKUP.BAT\n"
        "*Protected\n; comment in config\nFILES=20\n#\nPATH A:\\\n$$secret:Taro\n&b\n@RUN=MENU.BAT\n"
        ">>>\n; comment in block\nFirst line.\nSecond line.\n<<<\n"
        "*Plain\n$\n&c\n^L=99\n@LOAD=X.SYS\n*End of File\n; trailing comment\n^RB=LAST\n");
    run_reader_pass();
    EXPECT_EQ(fast_start(), crlf(stamp_lines + "^EDIT=VZ $D +$L\n^RB=PARK\n^FUNC=\"BACKUP\" BACKUP.BAT\n"
                                               "*Protected\n^L=10\n$$secret:Taro\n&b\n@RUN=MENU.BAT\n"
                                               ">>>\nFirst line.\nSecond line.\n<<<\n"
                                               "*Plain\n^L=23\n$\n&c\n*End of File\n^L=28\n^RB=LAST\n"));
}

TEST_F(FastStart, CurrencyFollowsTheStamp) {
    // The first pass writes the file, the next reads it.
    write_definition("*Old\n*End of File\n");
    run_reader_pass();
    ASSERT_EQ(fast_start(), crlf(stamp_lines + "*Old\n^L=1\n*End of File\n^L=2\n"));
    // The same exact time again: taken as the same file, the copy is read.
    write_definition("*New\n*End of File\n");
    run_reader_pass();
    EXPECT_EQ(m.screen().text(3, 3, 6), "A:Old\x20");

    // An edit within the same two seconds changes the host time, not the
    // packed stamp: the copy is out of date all the same.
    write_definition("*Mid\n*End of File\n", at_second(5));
    run_reader_pass();
    EXPECT_EQ(m.screen().text(3, 3, 6), "A:Mid\x20");
    EXPECT_EQ(fast_start(), crlf(stamp_lines + "*Mid\n^L=1\n*End of File\n^L=2\n"));

    // A new stamp: the definition file is read and the copy rewritten.
    write_definition("*New\n*End of File\n", at_second(6));
    run_reader_pass();
    EXPECT_EQ(m.screen().text(3, 3, 6), "A:New\x20");
    EXPECT_EQ(fast_start(), crlf("6533\n12547\n*New\n^L=1\n*End of File\n^L=2\n"));

    // A deleted copy is written again.
    remove_fast_start();
    run_reader_pass();
    EXPECT_EQ(fast_start(), crlf("6533\n12547\n*New\n^L=1\n*End of File\n^L=2\n"));
}

TEST_F(FastStart, OptionFStopsWritingOnly) {
    write_definition("*One\n*End of File\n");
    run_reader_pass({"/F"});
    EXPECT_FALSE(fast_start_exists());
    run_reader_pass({"/F"});
    EXPECT_FALSE(fast_start_exists());
    EXPECT_EQ(m.screen().text(3, 3, 6), "A:One\x20");

    // A current copy is still read with F, and left as it is.
    run_reader_pass();
    const std::string copy = fast_start();
    write_definition("*Two\n*End of File\n");
    run_reader_pass({"/F"});
    EXPECT_EQ(m.screen().text(3, 3, 6), "A:One\x20");
    EXPECT_EQ(fast_start(), copy);
}

TEST_F(FastStart, DamagedCopiesAreNotCurrent) {
    const std::string good = stamp_lines + "*Cached\n^L=1\n$pw\n*End of File\n^L=3\n";
    const struct {
        const char* name;
        std::string copy;
    } cases[] = {
        {"garbled stamp", "garbage\n12546\n*Cached\n^L=1\n*End of File\n^L=3\n"},
        {"time of another stamp", "6533\n12547\n*Cached\n^L=1\n*End of File\n^L=3\n"},
        {"negative stamp", "-6533\n12546\n*Cached\n^L=1\n*End of File\n^L=3\n"},
        {"stamp lines only", stamp_lines},
        {"one stamp line", "6533\n"},
        {"empty", ""},
        {"cut after a configuration", stamp_lines + "*Cached\n^L=1\n$pw\n"},
        {"cut before the last line number", stamp_lines + "*Cached\n^L=1\n$pw\n*End of File\n"},
        {"cut inside the last line number", stamp_lines + "*Cached\n^L=1\n$pw\n*End of File\n^L="},
        {"end only inside a description", stamp_lines + "*Cached\n^L=1\n>>>\n*End of File\n^L=3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_definition("*Real\n$$x\n*End of File\n");
        m.write_file("A:\\VEMRO.FST", crlf(c.copy));
        run_reader_pass();
        EXPECT_EQ(m.screen().text(3, 3, 7), "A:Real\x20");
        EXPECT_EQ(systems.entries[0].access_kind, 3);
        EXPECT_EQ(fast_start(), crlf(stamp_lines + "*Real\n^L=1\n$$x\n*End of File\n^L=3\n"));
    }
    // The complete copy with the definition file's exact time is taken.
    write_definition("*Real\n*End of File\n");
    set_last_write(m.write_file("A:\\VEMRO.FST", crlf(good)), stamp_time);
    run_reader_pass();
    EXPECT_EQ(m.screen().text(3, 3, 9), "A:Cached\x20");
    EXPECT_EQ(systems.entries[0].access_kind, 2);
}

TEST_F(FastStart, CopiesThatCannotBeMadeFallBack) {
    // The copy's name is taken by a directory: it can be neither read nor
    // created, and the definition file serves.
    write_definition("*Real\n&b\n*End of File\n");
    ASSERT_EQ(::mkdir((m.root + "/a/VEMRO.FST").c_str(), 0755), 0);
    run_reader_pass();
    EXPECT_EQ(m.screen().text(3, 3, 7), "A:Real\x20");
    EXPECT_EQ(systems.entries[0].boot_drive, 1);
    ASSERT_EQ(::rmdir((m.root + "/a/VEMRO.FST").c_str()), 0);

    // A write-protected drive.
    machine.drives.read_only[0] = true;
    run_reader_pass();
    machine.drives.read_only[0] = false;
    EXPECT_FALSE(fast_start_exists());
    EXPECT_EQ(systems.entries[0].boot_drive, 1);

    // A disk that fills up while the copy is written: what was written is
    // emptied, so that it is never taken as current.
    machine.faults.write_limit = 20;
    run_reader_pass();
    machine.faults.write_limit = -1;
    EXPECT_EQ(systems.entries[0].boot_drive, 1);
    EXPECT_EQ(fast_start(), "");
    DosDirEntry stamp;
    ASSERT_TRUE(dos_find_file("A:\\VEMRO.DAT", &stamp));
    EXPECT_FALSE(fast_start_current("A:\\VEMRO.FST", stamp));
}

}  // namespace

// The packed stamp holds 1980 to 2107 in steps of 2 seconds; the copy's own
// host time holds the definition file's exact time. Saves before 1980 or
// after 2107 (a host clock reset to 1970), and saves within one 2-second
// stamp, all make the copy out of date: the menu shows what the switch reads.
TEST_F(FastStart, TimesThePackedStampCannotTellApartStillMakeTheCopyOutOfDate) {
    struct Case {
        const char* name;
        std::int64_t first_s, second_s;  // host seconds of the two saves
        long first_ns, second_ns;
    };
    const std::int64_t in_1992 = host_seconds_from_local(stamp_time);
    const Case cases[] = {
        {"before 1980", 0, 86'400, 0, 0},
        {"after 2107", 4'500'000'000LL, 4'600'000'000LL, 0, 0},
        {"within one second", in_1992, in_1992, 100'000'000, 600'000'000},
        {"within two seconds", in_1992, in_1992 + 1, 0, 0},
    };
    auto set_time = [](const std::string& host, std::int64_t seconds, long nanoseconds) {
        struct timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                                    {static_cast<time_t>(seconds), nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove_fast_start();
        set_time(m.write_file("A:\\VEMRO.DAT", crlf("*Alpha\n*End of File\n")), c.first_s, c.first_ns);
        run_reader_pass();
        run_reader_pass();  // read through the copy
        EXPECT_EQ(m.screen().text(3, 3, 8), "A:Alpha\x20");
        const std::string copy = fast_start();
        set_time(m.write_file("A:\\VEMRO.DAT", crlf("*Omega\n*End of File\n")), c.second_s, c.second_ns);
        run_reader_pass();
        EXPECT_EQ(m.screen().text(3, 3, 8), "A:Omega\x20");
        run_reader_pass();
        EXPECT_EQ(m.screen().text(3, 3, 8), "A:Omega\x20");
        // The copy's bytes stay as they always were: the stamp lines, then the copies.
        EXPECT_EQ(copy.substr(copy.find("*Alpha")), crlf("*Alpha\n^L=1\n*End of File\n^L=2\n"));
    }
}
