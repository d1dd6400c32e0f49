#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bootswitch/switch_setup.h"
#include "support/test_machine.h"

namespace {

const std::string rename_failed = "\nファイル名の変更が出来ませんでした。(5)\n";
const std::string create_failed = "\nファイルが作成できませんでした。(2)\n";
const std::string load_missing = "\n@LOAD=で指定されたファイルが見つかりませんでした。(6)\n";

const std::string old_autoexec = "VEMRO\n";
const std::string old_config = "FILES=20\n";
const std::string definitions = "*A\nFILES=30\n#\nECHO A\n*End of File\n";

struct Expected {
    std::string path;
    std::optional<std::string> text;  // nullopt: absent
};

void expect_fatal(const std::optional<ProgramEnd>& end, const std::string& message) {
    ASSERT_TRUE(end) << "the switch reported success";
    EXPECT_EQ(end->how, EndKind::exit);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(machine.standard_error_record, message);
}

void expect_left(const InProcessMachine& m, const std::vector<Expected>& left) {
    for (const Expected& e : left) {
        SCOPED_TRACE(e.path);
        EXPECT_EQ(file_present(m, e.path), e.text.has_value());
        if (e.text) {
            EXPECT_EQ(m.read_file(e.path), crlf(*e.text));
        }
    }
}

struct FailureCase {
    const char* name;
    std::function<void(InProcessMachine&)> arrange;  // after the pass is set up
    std::string message;
    std::vector<Expected> left;
};

void both_start_up_files(InProcessMachine& m) {
    m.write_file("A:\\AUTOEXEC.BAT", crlf(old_autoexec));
    m.write_file("A:\\CONFIG.SYS", crlf(old_config));
}

std::vector<FailureCase> failure_cases() {
    return {
        {"VEMRO_A.TMP left: nothing is changed",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             m.write_file("A:\\VEMRO_A.TMP", crlf("STALE\n"));
         },
         rename_failed,
         {{"A:\\AUTOEXEC.BAT", old_autoexec}, {"A:\\CONFIG.SYS", old_config}, {"A:\\VEMRO_A.TMP", "STALE\n"},
          {"A:\\VEMRO_C.TMP", std::nullopt}, {"A:\\AUTO_RUN.BAT", std::nullopt}}},
        {"VEMRO_C.TMP left: AUTOEXEC.BAT is already moved",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             m.write_file("A:\\VEMRO_C.TMP", crlf("STALE\n"));
         },
         rename_failed,
         {{"A:\\AUTOEXEC.BAT", std::nullopt}, {"A:\\VEMRO_A.TMP", old_autoexec}, {"A:\\CONFIG.SYS", old_config},
          {"A:\\VEMRO_C.TMP", "STALE\n"}, {"A:\\AUTO_RUN.BAT", std::nullopt}}},
        {"definition file missing",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             copy_text(paths.definition_path, "A:\\NONE.DAT");
         },
         create_failed,
         {{"A:\\VEMRO_A.TMP", old_autoexec}, {"A:\\VEMRO_C.TMP", old_config}, {"A:\\AUTOEXEC.BAT", std::nullopt},
          {"A:\\CONFIG.SYS", std::nullopt}, {"A:\\AUTO_RUN.BAT", std::nullopt}}},
        {"restart batch cannot be created",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             m.write_file("B:\\VEMRO.DAT", crlf(definitions));
             copy_text(paths.definition_path, "B:\\VEMRO.DAT");
             copy_text(paths.restart_batch_path, "B:\\AUTO_RUN.BAT");
             machine.drives.read_only[1] = true;
         },
         create_failed,
         {{"A:\\VEMRO_A.TMP", old_autoexec}, {"A:\\VEMRO_C.TMP", old_config}, {"A:\\CONFIG.SYS", std::nullopt},
          {"B:\\AUTO_RUN.BAT", std::nullopt}}},
        {"CONFIG.SYS cannot be created",
         [](InProcessMachine& m) {
             m.write_file("B:\\VEMRO.DAT", crlf(definitions));
             copy_text(paths.definition_path, "B:\\VEMRO.DAT");
             copy_text(paths.restart_batch_path, "B:\\AUTO_RUN.BAT");
             machine.drives.read_only[0] = true;
         },
         create_failed,
         {{"B:\\AUTO_RUN.BAT", batch_head(false, false)}, {"A:\\CONFIG.SYS", std::nullopt},
          {"A:\\AUTOEXEC.BAT", std::nullopt}}},
        {"full disk: a write that fails is not a finished switch",
         [](InProcessMachine& m) {
             both_start_up_files(m);
             machine.faults.write_limit = 20;
         },
         create_failed, {{"A:\\VEMRO_A.TMP", old_autoexec}, {"A:\\AUTOEXEC.BAT", std::nullopt}}},
        {"@LOAD file missing",
         [](InProcessMachine& m) {
             m.write_file("A:\\VEMRO.DAT", crlf("*A\nFILES=30\n@LOAD=NONE.SYS\nBUFFERS=9\n#\n*End of File\n"));
         },
         load_missing, {{"A:\\CONFIG.SYS", "FILES=30\n"}, {"A:\\AUTOEXEC.BAT", std::nullopt}}},
    };
}

TEST(WriteStartupFilesFailure, EachEndsWithItsMessageAndLeavesTheDriveAsItWas) {
    for (const FailureCase& c : failure_cases()) {
        SCOPED_TRACE(c.name);
        InProcessMachine m;
        set_up_pass();
        m.write_file("A:\\VEMRO.DAT", crlf(definitions));
        choose_drive(0, 0);
        c.arrange(m);
        expect_fatal(switch_entry(0), c.message);
        expect_left(m, c.left);
    }
}

// An @LOAD line that names no file, or a name too long for its 49
// characters, is a file that cannot be found; a name of 49 characters is used.
TEST(WriteStartupFilesFailure, LoadLinesThatNameNoUsableFile) {
    const std::string name_49 = std::string(36, 'D') + "\\X2345678.SYS";
    const std::string name_50 = std::string(37, 'D') + "\\X2345678.SYS";
    ASSERT_EQ(name_49.size(), 49u);
    const struct {
        std::string line;
        bool found;
    } cases[] = {
        {"@LOAD", false},      {"@LOAD=", false}, {"@LOAD= \\ ", false}, {"@LOADDRV.SYS", false},
        {"@LOAD=" + name_50, false}, {"@LOAD=" + name_49, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        InProcessMachine m;
        set_up_pass();
        m.write_file("A:\\VEMRO.DAT", crlf("*A\n" + c.line + "\n#\n*End of File\n"));
        m.write_file("A:\\DRV.SYS", crlf("DEVICE=D.SYS\n"));
        m.write_file("A:\\" + name_49, crlf("DEVICE=49.SYS\n"));
        m.write_file("A:\\" + name_50, crlf("DEVICE=50.SYS\n"));
        choose_drive(0, 0);
        const auto end = switch_entry(0);
        if (c.found) {
            EXPECT_FALSE(end) << machine.standard_error_record;
            EXPECT_EQ(m.read_file("A:\\CONFIG.SYS"), crlf("DEVICE=49.SYS\n"));
        } else {
            expect_fatal(end, load_missing);
        }
    }
}

// Whatever single file operation fails, the switch either ends with a fatal
// error or leaves exactly the files of a switch without failures (a failed
// close of a file that was only read loses nothing): a switch is never
// reported as done with a file cut short. Among the failures is the create
// of the hand-over AUTOEXEC.BAT after the restart batch is complete.
TEST(WriteStartupFilesFailure, AnyFailedFileOperationIsFatalOrHarmless) {
    auto arrange = [](InProcessMachine& m) {
        set_up_pass();
        m.write_file("A:\\VEMRO.DAT", crlf("*A\nFILES=30\n@LOAD=DRV.SYS\n#\nECHO A\n*End of File\n"));
        m.write_file("A:\\DRV.SYS", crlf("DEVICE=D.SYS\n"));
        both_start_up_files(m);
        choose_drive(0, 0);
    };
    const char* written[] = {"A:\\AUTOEXEC.BAT", "A:\\CONFIG.SYS", "A:\\AUTO_RUN.BAT", "A:\\VEMRO_A.TMP",
                             "A:\\VEMRO_C.TMP"};
    long operations = 0;
    std::vector<std::string> clean;
    {
        InProcessMachine m;
        arrange(m);
        ASSERT_FALSE(switch_entry(0)) << machine.standard_error_record;
        operations = machine.faults.operations;
        for (const char* path : written) clean.push_back(m.read_file(path));
    }
    ASSERT_GT(operations, 10);

    const std::string complete_batch = batch_head(true, true) + closing_label + "ECHO A\n\n";
    bool autoexec_create_seen = false;
    for (long n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n));
        InProcessMachine m;
        arrange(m);
        machine.faults.fail_at = n;
        const auto end = switch_entry(0);
        if (!end) {
            for (std::size_t i = 0; i < clean.size(); ++i) EXPECT_EQ(m.read_file(written[i]), clean[i]) << written[i];
            continue;
        }
        EXPECT_EQ(end->status, 1);
        const std::string& message = machine.standard_error_record;
        EXPECT_TRUE(message == rename_failed || message == create_failed || message == load_missing) << message;
        if (m.read_file("A:\\AUTO_RUN.BAT") == crlf(complete_batch) && !file_present(m, "A:\\AUTOEXEC.BAT")) {
            autoexec_create_seen = true;
            EXPECT_EQ(message, create_failed);
            EXPECT_EQ(m.read_file("A:\\CONFIG.SYS"), crlf("FILES=30\nDEVICE=D.SYS\n"));
        }
    }
    EXPECT_TRUE(autoexec_create_seen);
}

}  // namespace
