#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bootswitch/boot_drive_check.h"
#include "bootswitch/switch_setup.h"
#include "platform/console_services.h"
#include "support/script_player.h"
#include "support/test_machine.h"

namespace {

const std::string no_system = " ﾄﾞﾗｲﾌﾞにはMS-DOSのシステムがありません。";

// The green line of the box for a drive: its text padded to 2 and 54 columns.
std::string box_line(const std::string& drive) {
    std::string line = drive + no_system;
    return line + std::string(56 - line.size(), ' ');
}

void set_up_check(const char* drive_text) {
    set_up_pass();
    copy_text(run_state.boot_drive_text, drive_text);
}

TEST(CheckBootDrive, SystemPresentShowsNothing) {
    InProcessMachine m;
    set_up_check("A:");
    m.write_file("A:\\IO.SYS", "");
    put_text("menu");
    const ScreenShot before = m.screen();
    EXPECT_EQ(check_boot_drive(), 0);
    EXPECT_EQ(m.screen().cells, before.cells);
    EXPECT_EQ(machine.screen.bells, 0u);
}

// Drives without a system: no IO.SYS, a drive that is not mapped, a drive
// whose directory is gone. Each shows the box; ESC gives up.
TEST(CheckBootDrive, DriveWithoutSystemShowsTheBoxAndEscGivesUp) {
    const struct {
        const char* name;
        const char* drive;
        int rows;
        int free_space_mode;
        const char* mark;
        const char* host_note;  // part of the English line for the host
    } cases[] = {
        {"no IO.SYS", "A:", 25, 0, "[*]",
         "/a; IO.SYS, the file looked for there (in any case of its name), is not in it"},
        {"not mapped", "C:", 30, 1, "[C]", "vemro: boot drive C: is not in VEMRO_DRIVES (map it as C=/directory)"},
        {"directory gone", "B:", 25, 2, "[S]", "/b; IO.SYS, the file looked for there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InProcessMachine m(c.rows);
        set_up_check(c.drive);
        settings.free_space_mode = static_cast<std::int16_t>(c.free_space_mode);
        std::filesystem::remove(m.write_file("B:\\OTHER.SYS", ""));
        std::filesystem::remove(m.root + "/b");
        m.keys({press(keys::escape)});

        EXPECT_EQ(check_boot_drive(), 1);

        const ScreenShot s = m.screen();
        const int r = c.rows;
        EXPECT_EQ(s.text(1, r - 7, 56), box_line(c.drive)) << s.dump();
        EXPECT_EQ(s.attribute_at(1, r - 7), 2);
        EXPECT_EQ(s.attribute_at(56, r - 7), 2);
        EXPECT_EQ(s.text(1, r - 6, 2), "▼");
        EXPECT_EQ(s.attribute_at(1, r - 6), 15 | 0x100);
        EXPECT_EQ(s.text(77, r - 9, 3), c.mark) << "the mode's own mark once the key is read";
        EXPECT_EQ(machine.screen.bells, 1u);
        EXPECT_NE(machine.host_notes.find(c.host_note), std::string::npos) << machine.host_notes;
        EXPECT_EQ(machine.host_notes.find("vemro: boot drive " + std::string(c.drive)), 0u) << machine.host_notes;
    }
}

// Every other key tries again, with the click; once IO.SYS has appeared the
// check succeeds. While the box stands the separator carries the mark M.
TEST(CheckBootDrive, AnyOtherKeyTriesAgain) {
    InProcessMachine m;
    set_up_check("A:");
    std::string mark_while_waiting;
    int boxes_seen = 0;
    script_player.on_snapshot = [&](const std::string&) {
        mark_while_waiting = m.screen().text(77, 16, 3);
        if (++boxes_seen == 2) m.write_file("A:\\IO.SYS", "");
    };
    m.keys({wait_ms(100), snap("box"), press(keys::enter), wait_ms(100), snap("box"), press('x')});

    EXPECT_EQ(check_boot_drive(), 0);
    script_player.on_snapshot = nullptr;

    EXPECT_EQ(boxes_seen, 2);
    EXPECT_EQ(mark_while_waiting, "[M]");
    EXPECT_EQ(machine.screen.bells, 2u);
    EXPECT_EQ(machine.clicks, 2u);
    EXPECT_EQ(m.screen().text(1, 18, 56), box_line("A:")) << "the message stays in the free space";
    EXPECT_EQ(machine.host_notes, "") << "found after all: nothing for the host";
}

}  // namespace
