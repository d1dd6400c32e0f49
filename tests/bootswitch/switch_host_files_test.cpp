// The switch on a host directory: names that differ only in case, and the
// permissions of the files a whole run creates.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "bootswitch/switch_setup.h"
#include "control/main_driver.h"
#include "support/test_machine.h"

namespace {

const std::string rename_failed = "\nファイル名の変更が出来ませんでした。(5)\n";
const std::string create_failed = "\nファイルが作成できませんでした。(2)\n";

// Two spellings of a name the switch changes stop it before anything
// changes, and the host line names both files; every byte of every user
// file is still there.
TEST(SwitchHostNames, TwoSpellingsOfOneNameStopTheSwitchAndLoseNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;  // host name in a/, text
        std::string message;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"CONFIG.SYS and AUTOEXEC.BAT twice",
         {{"CONFIG.SYS", "FILES=20\r\n"},
          {"config.sys", "FILES=99\r\n"},
          {"AUTOEXEC.BAT", "VEMRO\r\n"},
          {"autoexec.bat", "ECHO LOWER\r\n"}},
         rename_failed,
         "CONFIG.SYS",
         "config.sys"},
        {"AUTOEXEC.BAT twice, in mixed case",
         {{"Autoexec.Bat", "VEMRO\r\n"}, {"autoexec.bat", "ECHO LOWER\r\n"}},
         rename_failed,
         "Autoexec.Bat",
         "autoexec.bat"},
        {"the restart batch twice",
         {{"AUTO_RUN.BAT", "ECHO ONE\r\n"}, {"auto_run.bat", "ECHO TWO\r\n"}, {"AUTOEXEC.BAT", "VEMRO\r\n"}},
         create_failed,
         "AUTO_RUN.BAT",
         "auto_run.bat"},
        {"a kept name twice",
         {{"AUTOEXEC.BAT", "VEMRO\r\n"}, {"vemro_a.tmp", "ONE\r\n"}, {"Vemro_A.tmp", "TWO\r\n"}},
         rename_failed,
         "Vemro_A.tmp",
         "vemro_a.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InProcessMachine m;
        set_up_pass();
        m.write_file("A:\\VEMRO.DAT", crlf("*A\nFILES=30\n#\nECHO A\n*End of File\n"));
        for (const auto& [name, text] : c.files) m.write_file(std::string("A:\\") + name, text);
        choose_drive(0, 0);
        const auto before = drive_files(m);
        const auto end = switch_entry(0);
        ASSERT_TRUE(end);
        EXPECT_EQ(machine.standard_error_record, c.message);
        EXPECT_EQ(drive_files(m), before);
        const std::string& note = machine.host_notes;
        EXPECT_NE(note.find(m.root + "/a/" + c.first + " and " + m.root + "/a/" + c.second), std::string::npos) << note;
    }
}

// One spelling other than the one the program writes is the same MS-DOS
// name: it is kept under its .TMP name and replaced, never left beside a
// second spelling.
TEST(SwitchHostNames, ALowerCaseStartUpFileIsKeptAndReplaced) {
    InProcessMachine m;
    set_up_pass();
    m.write_file("A:\\VEMRO.DAT", crlf("*A\nFILES=30\n#\nECHO A\n*End of File\n"));
    m.write_file("A:\\config.sys", crlf("FILES=20\n"));
    m.write_file("A:\\autoexec.bat", crlf("VEMRO\n"));
    choose_drive(0, 0);
    ASSERT_FALSE(switch_entry(0)) << machine.standard_error_record;
    EXPECT_EQ(m.read_file("A:\\VEMRO_C.TMP"), crlf("FILES=20\n"));
    EXPECT_EQ(m.read_file("A:\\VEMRO_A.TMP"), crlf("VEMRO\n"));
    EXPECT_EQ(m.read_file("A:\\CONFIG.SYS"), crlf("FILES=30\n"));
    EXPECT_FALSE(file_present(m, "A:\\CONFIG.SYS")) << "a second spelling beside config.sys";
    EXPECT_FALSE(file_present(m, "A:\\AUTOEXEC.BAT")) << "a second spelling beside autoexec.bat";
}

int host_mode(const InProcessMachine& m, const std::string& dos_path) {
    struct stat info;
    return ::stat(host_file(m, dos_path).c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// A whole run (fast-start file, schedule file, switch, log): every file it
// creates is no more readable than the file its text comes from, and never
// more than the umask allows; the previous files keep their own modes under
// their .TMP names. Also where the drive has no hard links.
TEST(SwitchHostFiles, CreatedFilesAreNoMoreReadableThanTheirSources) {
    struct Case {
        const char* name;
        int definitions, start_up, umask;
        bool links;
    };
    const Case cases[] = {
        {"definition file 600", 0600, 0644, 022, true},
        {"definition file 640", 0640, 0644, 022, true},
        {"definition file 640, no hard links", 0640, 0644, 022, false},
        {"start-up files 600", 0644, 0600, 022, true},
        {"umask 077", 0644, 0644, 077, true},
        {"umask 077, no hard links", 0644, 0644, 077, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InProcessMachine m;
        machine.drives.no_links[0] = !c.links;
        const std::string definitions =
            m.write_file("A:\\VEMRO.DAT", crlf("^DEF_START\n/T 0\n^DEF_END\n*A\n$secret\nFILES=30\n#\nECHO A\n"
                                               "*End of File\n"));
        const std::string holidays = m.write_file("A:\\HOLIDAY.DAT", crlf("1201 0 Holiday\n"));
        const std::string config = m.write_file("A:\\CONFIG.SYS", crlf("FILES=20\n"));
        const std::string autoexec = m.write_file("A:\\AUTOEXEC.BAT", crlf("VEMRO\n"));
        m.write_file("A:\\IO.SYS", "");
        ::chmod(definitions.c_str(), static_cast<mode_t>(c.definitions));
        ::chmod(holidays.c_str(), static_cast<mode_t>(c.definitions));
        ::chmod(config.c_str(), static_cast<mode_t>(c.start_up));
        ::chmod(autoexec.c_str(), static_cast<mode_t>(c.start_up));
        const mode_t saved_umask = ::umask(static_cast<mode_t>(c.umask));
        std::vector<ScriptStep> script = {press('A'), wait_ms(100)};
        for (const ScriptStep& step : type_text("secret")) script.push_back(step);
        script.push_back(press(keys::enter));
        m.keys(script);
        std::string program = machine.program_path;
        std::string log = "/L", no_name = "/K", week = "/S=2";
        char* argv[] = {program.data(), log.data(), no_name.data(), week.data(), nullptr};
        ProgramEnd end;
        try {
            vemro_main(4, argv);
        } catch (const ProgramEnd& e) {
            end = e;
        }
        ::umask(saved_umask);
        ASSERT_EQ(end.how, EndKind::reset) << machine.standard_error_record << m.screen().dump();

        const int start_up_source = c.definitions & c.start_up;
        // A kept file linked is the user's file itself, with its own mode,
        // which it has again when the restart batch gives it its name back.
        const bool kept_created = !c.links;
        const struct {
            const char* path;
            int source;
            bool created;
        } files[] = {
            {"A:\\VEMRO.FST", c.definitions, true},        {"A:\\VEMRO.LOG", c.definitions, true},
            {"A:\\VEMS1992.12", c.definitions, true},      {"A:\\AUTO_RUN.BAT", c.definitions, true},
            {"A:\\CONFIG.SYS", start_up_source, true},     {"A:\\AUTOEXEC.BAT", start_up_source, true},
            {"A:\\VEMRO_C.TMP", c.start_up, kept_created}, {"A:\\VEMRO_A.TMP", c.start_up, kept_created},
        };
        for (const auto& f : files) {
            const int mode = host_mode(m, f.path);
            ASSERT_GE(mode, 0) << f.path;
            EXPECT_EQ(mode & ~(f.source | 0600), 0) << f.path << " is " << std::oct << mode;
            if (f.created) {
                EXPECT_EQ(mode & c.umask, 0) << f.path << " is " << std::oct << mode;
            }
        }
    }
}

}  // namespace
