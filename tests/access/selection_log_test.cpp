// The selection log: line format, appending, and a log that cannot be opened.
#include "access/selection_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/bounded_text.h"
#include "common/text.h"
#include "control/program_defaults.h"
#include "state/program_state.h"
#include "support/test_machine.h"

namespace {

void set_paths(const char* definition_path, const char* user) {
    reset_to_defaults();
    copy_text(paths.definition_path, definition_path);
    copy_text(paths.log_path, "A:\\VEMRO.LOG");
    copy_text(run_state.user_name, user);
}

TEST(SelectionLog, Lines) {
    struct Case {
        const char* definition_path;
        const char* user;
        int entry;
        int refused;
        const char* line;
    };
    const Case cases[] = {
        {"A:\\VEMRO.DAT", "USER1\n", 1, 0, "Sat Dec 05 08:03:09 1992 [B] VEMRO.DAT    Regular.  USER1\r\n"},
        {"A:\\DATA\\VEMRO.DAT", "TARO", 25, 1, "Sat Dec 05 08:03:09 1992 [Z] VEMRO.DAT    Caution!  TARO\r\n"},
        {"VEMRO.DAT", "\n", 0, 0, "Sat Dec 05 08:03:09 1992 [A] VEMRO.DAT    Regular.  \r\n"},
        {"A:VEMRO.DAT", "", 2, 7, "Sat Dec 05 08:03:09 1992 [C] A:VEMRO.DAT  Caution!  \r\n"},
        {"A:\\LONGERNAME.DAT", "X\nY", 3, 0, "Sat Dec 05 08:03:09 1992 [D] LONGERNAME.DAT Regular.  X\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        InProcessMachine m;
        set_paths(c.definition_path, c.user);
        log_selection(c.entry, c.refused);
        EXPECT_EQ(m.read_file("A:\\VEMRO.LOG"), c.line);
    }
}

TEST(SelectionLog, AppendsToWhatIsThere) {
    InProcessMachine m;
    m.write_file("A:\\VEMRO.LOG", "earlier line\r\n");
    set_paths("A:\\VEMRO.DAT", "USER1\n");
    log_selection(1, 0);
    log_selection(1, 1);
    EXPECT_EQ(m.read_file("A:\\VEMRO.LOG"),
              "earlier line\r\n"
              "Sat Dec 05 08:03:09 1992 [B] VEMRO.DAT    Regular.  USER1\r\n"
              "Sat Dec 05 08:03:09 1992 [B] VEMRO.DAT    Caution!  USER1\r\n");
}

TEST(SelectionLog, LogThatCannotBeOpenedIsPassedOver) {
    InProcessMachine m;
    set_paths("A:\\VEMRO.DAT", "USER1\n");
    copy_text(paths.log_path, "A:\\NODIR\\VEMRO.LOG");
    log_selection(1, 1);
    copy_text(paths.log_path, "Q:\\VEMRO.LOG");  // a drive that is not there
    log_selection(1, 1);
    machine.drives.read_only[0] = true;
    copy_text(paths.log_path, "A:\\VEMRO.LOG");
    log_selection(1, 1);
    machine.drives.read_only[0] = false;
    EXPECT_EQ(m.read_file("A:\\VEMRO.LOG"), "");
}

TEST(SelectionLog, TimestampFields) {
    struct Case {
        DosDateTime when;
        const char* stamp;
    };
    const Case cases[] = {
        {{1992, 12, 5, 6, 8, 3, 9, 0}, "Sat Dec 05 08:03:09 1992"},
        {{2001, 1, 7, 0, 0, 0, 0, 0}, "Sun Jan 07 00:00:00 2001"},
        {{2024, 2, 29, 4, 23, 59, 58, 0}, "Thu Feb 29 23:59:58 2024"},
    };
    for (const Case& c : cases) {
        InProcessMachine m(25, c.when);
        char stamp[26];
        log_timestamp(stamp, sizeof stamp);
        EXPECT_STREQ(stamp, c.stamp);
    }
}

TEST(SelectionLog, BaseNameAndLineEnd) {
    EXPECT_STREQ(file_base_name("A:\\DIR\\SUB\\VEMRO_2.DAT"), "VEMRO_2.DAT");
    EXPECT_STREQ(file_base_name("B:VEMRO.DAT"), "B:VEMRO.DAT");
    EXPECT_STREQ(file_base_name("A:\\"), "");
    // 表 and ソ end in the byte of a backslash, which is no separator there
    EXPECT_STREQ(file_base_name("A:\\表\\ソ.DAT"), "ソ.DAT");
    EXPECT_STREQ(file_base_name("A:\\DATA\\表VEMRO.DAT"), "表VEMRO.DAT");
    EXPECT_STREQ(file_base_name("A:能VEMRO.DAT"), "A:能VEMRO.DAT");
    char text[] = "TARO\nrest\n";
    cut_at_line_end(text);
    EXPECT_STREQ(text, "TARO");
    char plain[] = "no line end";
    cut_at_line_end(plain);
    EXPECT_STREQ(plain, "no line end");
}

}  // namespace

// A full disk (a small tmpfs of its own) in the middle of a line: the log
// is cut back to its previous length, so it holds whole lines only, and the
// next line, once there is room, follows on a line of its own.
TEST(SelectionLog, AFullDiskLeavesWholeLinesOnly) {
    InProcessMachine m;
    const std::string drive = m.root + "/a";
    if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + drive + "' 2> /dev/null").c_str()) != 0)
        GTEST_SKIP() << "a tmpfs cannot be mounted here (mount refused)";
    struct Unmount {
        std::string dir;
        ~Unmount() { static_cast<void>(std::system(("umount '" + dir + "'").c_str())); }
    } unmount{drive};
    set_paths("A:\\VEMRO.DAT", "USER1");
    // An earlier log of whole lines that ends 10 bytes before a page, so the
    // next line needs a page of its own; then the rest of the disk is filled.
    std::string earlier;
    while (earlier.size() + 20 < 4096 - 10) earlier += "earlier log line 0\r\n";
    earlier += std::string(4096 - 10 - earlier.size() - 2, 'x') + "\r\n";
    m.write_file("A:\\VEMRO.LOG", earlier);
    {
        std::ofstream filler(drive + "/FILLER", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {}
    }
    log_selection(1, 0);
    EXPECT_EQ(m.read_file("A:\\VEMRO.LOG"), earlier) << "a torn line was left";

    std::filesystem::remove(drive + "/FILLER");
    log_selection(1, 0);
    EXPECT_EQ(m.read_file("A:\\VEMRO.LOG"), earlier + "Sat Dec 05 08:03:09 1992 [B] VEMRO.DAT    Regular.  USER1\r\n");
}
