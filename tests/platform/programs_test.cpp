// Program execution: command lines through the interpreter in the drive's
// root, MS-DOS paths translated for host programs, the shell escape, and the
// resolution of a program that replaces this one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/programs.h"
#include "temp_drives.h"

namespace fs = std::filesystem;

namespace {

// A temporary drive A: plus saved environment and machine fields.
struct ProgramDrives : TempDrives {
    fs::path a;
    std::string saved_variables[3];
    bool had_variable[3] = {};
    static constexpr const char* variables[3] = {"COMSPEC", "SHELL", "PATH"};
    Hooks saved_hooks = machine.hooks;
    bool saved_run = machine.run_commands;

    ProgramDrives() {
        for (int i = 0; i < 3; ++i)
            if (const char* value = getenv(variables[i])) {
                had_variable[i] = true;
                saved_variables[i] = value;
            }
        a = map('A');
        machine.drives.current = 0;
        machine.ran.clear();
        machine.run_commands = true;
        unsetenv("COMSPEC");
    }
    ~ProgramDrives() {
        for (int i = 0; i < 3; ++i)
            if (had_variable[i])
                setenv(variables[i], saved_variables[i].c_str(), 1);
            else
                unsetenv(variables[i]);
        machine.hooks = saved_hooks;
        machine.run_commands = saved_run;
        machine.ran.clear();
    }
    // Writes an executable shell script.
    static void script(const fs::path& file, const std::string& body) {
        put(file, "#!/bin/sh\n" + body);
        fs::permissions(file, fs::perms::owner_all);
    }
};

std::vector<std::string> calls;

}  // namespace

TEST(Programs, TranslatesDosPathsOnMappedDrivesOnly) {
    ProgramDrives drives;
    TempDrives::put(drives.a / "VEMRO.DAT", "x");
    TempDrives::put(drives.a / "a$b.txt", "x");
    std::string root = drives.a.string();
    struct Case {
        const char* line;
        std::string translated;
    } cases[] = {
        {"vi A:\\vemro.dat", "vi " + root + "/VEMRO.DAT"},
        {"vi  a:/VEMRO.DAT\t+1", "vi  " + root + "/VEMRO.DAT\t+1"},
        {"ls A:", "ls " + root},
        {"ed A:\\NEW.TXT", "ed " + root + "/NEW.TXT"},
        {"cat A:\\A$B.TXT", "cat '" + root + "/a$b.txt'"},
        {"cat B:\\VEMRO.DAT", "cat B:\\VEMRO.DAT"},        // no such drive
        {"cat A:\\..\\..\\etc\\passwd", "cat A:\\..\\..\\etc\\passwd"},
        {"cat A:VEMRO.DAT VEMRO.DAT", "cat A:VEMRO.DAT VEMRO.DAT"},
        {"echo hello; ls", "echo hello; ls"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(translate_command_line(c.line), c.translated) << c.line;
}

TEST(Programs, RunsCommandLinesInTheDriveRootAndRecordsThem) {
    ProgramDrives drives;
    TempDrives::put(drives.a / "VEMRO.DAT", "data");
    calls.clear();
    machine.hooks.hand_over_terminal = [] { calls.push_back("hand over"); };
    machine.hooks.take_back_terminal = [] { calls.push_back("take back"); };
    machine.standard_error_record = "old message";

    run_command_line("pwd > WHERE.TXT; cat a:\\vemro.dat > COPY.TXT");
    EXPECT_EQ(TempDrives::get(drives.a / "WHERE.TXT"), fs::canonical(drives.a).string() + "\n");
    EXPECT_EQ(TempDrives::get(drives.a / "COPY.TXT"), "data");
    EXPECT_EQ(calls, (std::vector<std::string>{"hand over", "take back"}));
    EXPECT_TRUE(machine.standard_error_record.empty());

    run_command_line("exit 3");  // the status is of no concern
    machine.run_commands = false;
    run_command_line("touch NOT_RUN.TXT");
    EXPECT_FALSE(fs::exists(drives.a / "NOT_RUN.TXT"));
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(machine.ran, (std::vector<std::string>{"pwd > WHERE.TXT; cat a:\\vemro.dat > COPY.TXT", "exit 3",
                                                     "touch NOT_RUN.TXT"}));
}

TEST(Programs, UsesComspecAndGivesAShellForCommand) {
    ProgramDrives drives;
    fs::path tools = drives.base / "tools";
    ProgramDrives::script(tools / "interpreter", "printf '%s|' \"$@\" > INTERPRETER.TXT\n");
    ProgramDrives::script(tools / "shell", "echo \"$#\" > SHELL.TXT\n");
    setenv("COMSPEC", (tools / "interpreter").c_str(), 1);
    setenv("SHELL", (tools / "shell").c_str(), 1);

    run_command_line("KALN A:\\VEMS2024.3 /X");
    EXPECT_EQ(TempDrives::get(drives.a / "INTERPRETER.TXT"), "-c|KALN " + drives.a.string() + "/VEMS2024.3 /X|");
    EXPECT_FALSE(fs::exists(drives.a / "SHELL.TXT"));

    run_command_line(" Command ");
    EXPECT_EQ(TempDrives::get(drives.a / "SHELL.TXT"), "0\n");  // interactive: no arguments
    EXPECT_EQ(machine.ran.back(), " Command ");
}

namespace {

std::string replaced_host;
ProgramEnd replaced_end;

}  // namespace

TEST(Programs, ReplaceProgramResolvesThenHandsOver) {
    ProgramDrives drives;
    fs::path bin = drives.base / "bin";
    ProgramDrives::script(drives.a / "reboot.exe", "exit 0\n");
    ProgramDrives::script(bin / "warmboot", "exit 0\n");
    TempDrives::put(drives.a / "PLAIN.TXT", "not a program");
    setenv("PATH", bin.c_str(), 1);
    machine.hooks.replace = [](const std::string& host, const ProgramEnd& end) {
        replaced_host = host;
        replaced_end = end;
    };
    struct Case {
        const char* program;
        std::string host;  // empty: the hook is not called
    } cases[] = {
        {"A:\\REBOOT.EXE ", (drives.a / "reboot.exe").string()},
        {"reboot.exe", (drives.a / "reboot.exe").string()},
        {"WARMBOOT", (bin / "warmboot").string()},
        {"warmboot ", (bin / "warmboot").string()},
        {"A:\\PLAIN.TXT", ""},    // not executable
        {"A:\\WARMBOOT", ""},     // a drive path is not searched for on PATH
        {"MISSING.EXE", ""},
        {"  ", ""},
    };
    for (const Case& c : cases) {
        replaced_host.clear();
        replaced_end = ProgramEnd{};
        replace_program(c.program, {c.program, "B:"});
        EXPECT_EQ(replaced_host, c.host) << c.program;
        if (c.host.empty()) continue;
        EXPECT_EQ(replaced_end.how, EndKind::exec) << c.program;
        EXPECT_EQ(replaced_end.program, c.program);
        EXPECT_EQ(replaced_end.args, (std::vector<std::string>{c.program, "B:"}));
    }
}

TEST(Programs, ReplaceProgramExecsWithoutAHook) {
    ProgramDrives drives;
    ProgramDrives::script(drives.a / "MARK.SH", "printf '%s|' \"$0\" \"$@\" > \"$(dirname \"$0\")/MARKED.TXT\"\n");
    machine.hooks.replace = nullptr;
    pid_t child = fork();
    if (child == 0) {
        replace_program("a:\\mark.sh", {"a:\\mark.sh", "B:"});
        _exit(9);  // came back: not replaced
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(TempDrives::get(drives.a / "MARKED.TXT"), (drives.a / "MARK.SH").string() + "|B:|");
}
