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
    InProcessMachine m;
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
    write_definition("*New\n*End of File\n");
    run_reader_pass();
    EXPECT_EQ(m.screen().text(3, 3, 6), "A:Old\x20");

    // An edit within the same two seconds keeps the stamp: still current.
    write_definition("*New\n*End of File\n", at_second(5));
    run_reader_pass();
    EXPECT_EQ(m.screen().text(3, 3, 6), "A:Old\x20");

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
    // The complete copy is taken.
    write_definition("*Real\n*End of File\n");
    m.write_file("A:\\VEMRO.FST", crlf(good));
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
