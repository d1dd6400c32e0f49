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

#include "platform/command_words.h"
#include "platform/machine.h"
#include "platform/programs.h"
#include "temp_drives.h"

namespace fs = std::filesystem;

namespace {

// A temporary drive A: plus saved environment and machine fields.
struct ProgramDrives : TempDrives {
    fs::path a;
    std::string saved_variables[3];
    // Tells an unset variable from one set to an empty text, so that the destructor removes the
    // first and puts the second back.
    bool had_variable[3] = {};
    static constexpr const char* variables[3] = {"COMSPEC", "SHELL", "PATH"};
    // Member initialisers run before the constructor body, so this and saved_run hold the values
    // from before the fixture or a test changes them.
    Hooks saved_hooks = machine.hooks;
    bool saved_run = machine.run_commands;

    ProgramDrives() {
        for (int i = 0; i < 3; ++i)
            if (const char* value = getenv(variables[i])) {
                had_variable[i] = true;
                saved_variables[i] = value;
            }
        a = map('A');
        // Index 0 is A:, as map counts roots from the letter A, so a name without a drive letter
        // is looked up there.
        machine.drives.current = 0;
        machine.ran.clear();
        machine.run_commands = true;
        // A COMSPEC in the caller's environment would choose another interpreter; tests that do
        // not set it themselves need the default one.
        unsetenv("COMSPEC");
    }
    // Runs before the destructor of TempDrives, which then puts the drive map back and deletes the
    // directory tree.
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

std::string upper_ascii(std::string text) {
    // Only the 26 ASCII letters change: 'b' gives 'b' - 'a' + 'A' = 'B', while bytes of 0x80 and
    // up stay as they are.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

TEST(Programs, TranslatesWordsThatNameFilesOnMappedDrives) {
    ProgramDrives drives;
    TempDrives::put(drives.a / "VEMRO.DAT", "x");
    TempDrives::put(drives.a / "a$b.txt", "x");
    TempDrives::put(drives.a / "Data" / "y.txt", "x");
    TempDrives::put(drives.a / "HELLO", "x");
    // 0x5C is also the backslash, so a path split byte by byte would cut these characters in two;
    // a match needs them read as double-byte characters.
    TempDrives::put(drives.a / "表" / "ソ.txt", "x");  // second bytes 0x5C
    TempDrives::put(drives.a / "能" / "x", "x");
    // "$" (0x24) cannot be the second byte of a Shift-JIS character, so it keeps its shell meaning
    // and the word must stay untranslated even though a file of that name exists.
    TempDrives::put(drives.a / "\x83$HOME", "x");  // a lead byte before shell syntax
    std::string root = drives.a.string();
    // The temporary root holds no character special to a shell, so the expected words are bare;
    // quotes appear where the name itself brings in "$" or double-byte characters, as in a$b.txt.
    struct Case {
        const char* line;
        std::string translated;
    } cases[] = {
        {"vi A:\\vemro.dat", "vi " + root + "/VEMRO.DAT"},
        {"vi  a:/VEMRO.DAT\t+1", "vi  " + root + "/VEMRO.DAT\t+1"},
        {"ls A:", "ls " + root},
        {"ed A:\\NEW.TXT", "ed " + root + "/NEW.TXT"},  // a new file in a directory that exists
        {"cat A:\\A$B.TXT", "cat '" + root + "/a$b.txt'"},
        {"cat A:vemro.dat vemro.dat", "cat " + root + "/VEMRO.DAT " + root + "/VEMRO.DAT"},
        {"cat DATA\\Y.TXT \\data\\Y.TXT A:\\DATA\\",
         "cat " + root + "/Data/y.txt " + root + "/Data/y.txt " + root + "/Data"},
        {"vi VEMRO.DAT\n", "vi " + root + "/VEMRO.DAT"},  // the stored line end is no part of a word
        {"cp A:\\VEMRO.DAT A:\\COPY.DAT\r\n", "cp " + root + "/VEMRO.DAT " + root + "/COPY.DAT"},
        {"cat 表\\ソ.TXT A:\\表\\能.NEW", "cat '" + root + "/表/ソ.txt' '" + root + "/表/能.NEW'"},
        {"ls 能", "ls 能"},  // a bare directory name
        {"cat \x83$HOME", "cat \x83$HOME"},
        {"echo hello DATA NEW.TXT", "echo " + root + "/HELLO DATA NEW.TXT"},  // bare names: existing files only
        {"cat B:\\VEMRO.DAT", "cat B:\\VEMRO.DAT"},                           // no such drive
        {"cat A:\\NODIR\\X.TXT DATA\\NEW.TXT", "cat A:\\NODIR\\X.TXT DATA\\NEW.TXT"},
        {"cat A:\\..\\..\\etc\\passwd", "cat A:\\..\\..\\etc\\passwd"},
        {"cat /VEMRO.DAT -VEMRO.DAT VEMRO.DAT; x=VEMRO.DAT \"VEMRO.DAT\" $VEMRO.DAT",
         "cat /VEMRO.DAT -VEMRO.DAT VEMRO.DAT; x=VEMRO.DAT \"VEMRO.DAT\" $VEMRO.DAT"},  // switches, host and shell
                                                                                        // syntax
        {"find . -exec rm {} \\; 2>VEMRO.DAT", "find . -exec rm {} \\; 2>VEMRO.DAT"},
        {"echo hello; ls", "echo hello; ls"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(translate_command_line(c.line), c.translated) << c.line;
}

namespace {

// Drives A: and B: in host directories whose names hold blanks, quotes, ";",
// "$()" and bytes that are no UTF-8, with a recording stand-in program on A:
// that writes each argument it receives in brackets, one line per run.
struct HostileDrives : ProgramDrives {
    fs::path hostile_a, hostile_b, record;
    // The base class has already mapped A: to a plain directory; both roots are replaced here, so
    // tests on this fixture use hostile_a, not a.
    HostileDrives() {
        // Either command substitution would leave a file PWNED behind if a shell expanded the
        // directory name, and the test looks for that file.
        const std::string odd = "it's \"odd\"; $(touch PWNED) `touch PWNED` \xff\xfe";
        hostile_a = base / ("a " + odd);
        hostile_b = base / ("b " + odd);
        fs::create_directories(hostile_a);
        fs::create_directories(hostile_b);
        machine.drives.root[0] = hostile_a.string();
        machine.drives.root[1] = hostile_b.string();
        record = base / "record.txt";
        setenv("VEMRO_TEST_RECORD", record.c_str(), 1);
        // A bare "for word" walks the script's own arguments. Runs append, so two arguments give
        // "[x][y]" and a line end, and an unexpected second run would show as a second line.
        script(hostile_a / "rec.sh",
               "for word; do printf '[%s]' \"$word\"; done >> \"$VEMRO_TEST_RECORD\"\n"
               "echo >> \"$VEMRO_TEST_RECORD\"\n");
        put(hostile_a / "x.txt", "x");
        put(hostile_a / "Data" / "y.TXT", "y");
        put(hostile_b / "Z.TXT", "z");
    }
    ~HostileDrives() { unsetenv("VEMRO_TEST_RECORD"); }
    // What the stand-in received in the last run, and no record left.
    std::string received() {
        // Reading a missing file gives an empty text, so a command that never started the script
        // fails the comparison instead of matching the record of the run before.
        std::string text = get(record);
        fs::remove(record);
        return text;
    }
};

// Every name under dir that holds a line end.
std::vector<std::string> names_with_line_ends(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_of("\r\n") != std::string::npos) found.push_back(entry.path().string());
    }
    return found;
}

}  // namespace

TEST(Programs, CommandsReceiveTheFilesTheirWordsNameOnOddDirectories) {
    HostileDrives d;
    const std::string a = d.hostile_a.string(), b = d.hostile_b.string();
    // In the last case the words are passed on as typed: hello and NOFILE.TXT name no file on this
    // drive, and a bare word is not replaced by a directory's path.
    struct Case {
        const char* line;
        std::string received;
    } cases[] = {
        {"A:\\REC.SH A:\\X.TXT", "[" + a + "/x.txt]"},
        {"A:\\REC.SH a:X.TXT", "[" + a + "/x.txt]"},
        {"A:\\REC.SH X.TXT", "[" + a + "/x.txt]"},
        {"A:\\REC.SH DATA\\Y.TXT", "[" + a + "/Data/y.TXT]"},
        {"A:\\REC.SH \\DATA\\Y.TXT A:\\DATA\\", "[" + a + "/Data/y.TXT][" + a + "/Data]"},
        {"A:\\REC.SH B:\\Z.TXT b:z.txt", "[" + b + "/Z.TXT][" + b + "/Z.TXT]"},
        {"A:\\REC.SH A:\\NEW.TXT", "[" + a + "/NEW.TXT]"},
        {"REC.SH X.TXT", "[" + a + "/x.txt]"},
        {"A:\\REC.SH hello NOFILE.TXT DATA", "[hello][NOFILE.TXT][DATA]"},
    };
    for (const Case& c : cases)
        for (const char* line_end : {"", "\n"}) {
            const std::string line = std::string(c.line) + line_end;
            run_command_line(line.c_str());
            EXPECT_EQ(d.received(), c.received + "\n") << line;
        }

    run_command_line("cp A:\\X.TXT A:\\COPY.TXT\n");
    // cp names the copies after its source arguments, so x.txt and y.TXT on B: show that it was
    // given the host spelling.
    run_command_line("cp X.TXT DATA\\Y.TXT B:\n");
    // OUT.TXT is a bare name of no existing file and stays untranslated; it lands on A: because
    // the command runs in the drive's root.
    run_command_line("echo hello > OUT.TXT\n");
    EXPECT_EQ(TempDrives::get(d.hostile_a / "COPY.TXT"), "x");
    EXPECT_EQ(TempDrives::get(d.hostile_b / "x.txt"), "x");
    EXPECT_EQ(TempDrives::get(d.hostile_b / "y.TXT"), "y");
    EXPECT_EQ(TempDrives::get(d.hostile_a / "OUT.TXT"), "hello\n");
    EXPECT_EQ(names_with_line_ends(d.base), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(d.hostile_a / "PWNED"));
    EXPECT_FALSE(fs::exists(d.base / "PWNED"));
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
    // Two calls come from the first line and two from "exit 3"; with run_commands off the terminal
    // is not handed over, so the third line adds none.
    EXPECT_EQ(calls.size(), 4u);
    // The lines are recorded as given, before translation: the first still holds a:\vemro.dat, and
    // the one that did not run is there too.
    EXPECT_EQ(machine.ran, (std::vector<std::string>{"pwd > WHERE.TXT; cat a:\\vemro.dat > COPY.TXT", "exit 3",
                                                     "touch NOT_RUN.TXT"}));
}

TEST(Programs, UsesComspec) {
    ProgramDrives drives;
    fs::path tools = drives.base / "tools";
    // INTERPRETER.TXT is a relative name, so finding it on A: also shows that the interpreter was
    // started in the drive's root.
    ProgramDrives::script(tools / "interpreter", "printf '%s|' \"$@\" > INTERPRETER.TXT\n");
    setenv("COMSPEC", (tools / "interpreter").c_str(), 1);
    run_command_line("KALN A:\\VEMS2024.3 /X\n");
    // The whole line arrives as one argument after -c, with its line end gone. VEMS2024.3 does not
    // exist, yet its drive path is translated because its directory does; /X stays a switch.
    EXPECT_EQ(TempDrives::get(drives.a / "INTERPRETER.TXT"), "-c|KALN " + drives.a.string() + "/VEMS2024.3 /X|");
}

// The shell escape's start-up file, read by stand-ins for bash (--rcfile)
// and for other shells (ENV): the user's own start-up file is read, EXIT in
// other cases is an alias of exit, and ENV is the user's again inside.
TEST(Programs, CommandGivesAShellThatTakesExitInAnyCase) {
    ProgramDrives drives;
    fs::path tools = drives.base / "tools", home = drives.base / "home";
    // alias with a name alone succeeds when that alias is defined, so each name found is printed.
    // ${ENV-unset} tells an unset ENV from an empty one.
    const char* check =
        "for name in EXIT Exit eXiT; do alias \"$name\" >/dev/null && printf '%s ' \"$name\"; done >> SHELL.TXT\n"
        "echo \"ENV=${ENV-unset}\" >> SHELL.TXT\n";
    ProgramDrives::script(tools / "sh", std::string("echo \"$*\" > SHELL.TXT\n. \"$ENV\"\n") + check);
    // Written with put, since script would give it a /bin/sh first line. $2 is the start-up file's
    // path, saved without a line end so that the test can look the file up later.
    TempDrives::put(tools / "bash",
                    std::string("#!/bin/bash\nprintf '%s|' \"$1\" \"$3\" > SHELL.TXT\nprintf %s \"$2\" > "
                                "RCFILE.TXT\nshopt -s expand_aliases\n. \"$2\"\n") +
                        check);
    fs::permissions(tools / "bash", fs::perms::owner_all);
    TempDrives::put(home / ".bashrc", "echo user-bashrc >> SHELL.TXT\n");
    TempDrives::put(home / "env.sh", "echo user-env >> SHELL.TXT\n");
    // HOME is not among the variables the fixture saves, so the test does it. The text is copied
    // because setenv may make the pointer stale; afterwards the pointer only tells whether HOME
    // was set.
    const char* saved_home = getenv("HOME");
    const std::string home_before = saved_home ? saved_home : "";
    setenv("HOME", home.c_str(), 1);

    setenv("SHELL", (tools / "sh").c_str(), 1);
    // C++ leaves $HOME unexpanded, so it has to be expanded for env.sh to be read, while the shell
    // must find the original text in ENV again.
    setenv("ENV", "$HOME/env.sh", 1);
    run_command_line(" Command \n");
    EXPECT_EQ(TempDrives::get(drives.a / "SHELL.TXT"), "-i\nuser-env\nEXIT Exit eXiT ENV=$HOME/env.sh\n");
    unsetenv("ENV");
    run_command_line("COMMAND");
    EXPECT_EQ(TempDrives::get(drives.a / "SHELL.TXT"), "-i\nEXIT Exit eXiT ENV=unset\n");

    setenv("SHELL", (tools / "bash").c_str(), 1);
    run_command_line("command");
    EXPECT_EQ(TempDrives::get(drives.a / "SHELL.TXT"), "--rcfile|-i|user-bashrc\nEXIT Exit eXiT ENV=unset\n");
    EXPECT_EQ(machine.ran, (std::vector<std::string>{" Command \n", "COMMAND", "command"}));
    const std::string start_file = TempDrives::get(drives.a / "RCFILE.TXT");
    EXPECT_FALSE(start_file.empty());
    EXPECT_FALSE(fs::exists(start_file));  // removed once the shell ended

    if (saved_home)
        setenv("HOME", home_before.c_str(), 1);
    else
        unsetenv("HOME");
    unsetenv("ENV");
}

namespace {

// Written by the replace hook; an empty text means that the hook was not called since the loop
// last cleared it.
std::string replaced_host;
ProgramEnd replaced_end;

}  // namespace

TEST(Programs, ReplaceProgramResolvesThenHandsOver) {
    ProgramDrives drives;
    fs::path bin = drives.base / "bin";
    ProgramDrives::script(drives.a / "reboot.exe", "exit 0\n");
    ProgramDrives::script(drives.a / "Tools" / "Boot.sh", "exit 0\n");
    ProgramDrives::script(bin / "warmboot", "exit 0\n");
    TempDrives::put(drives.a / "PLAIN.TXT", "not a program");
    // A host path as the option reader leaves it: upper-cased.
    const std::string host_exact = (bin / "warmboot").string();
    // The temporary path has lower-case directories, so this resolves only if each component is
    // matched without regard to case; the trailing blank has to be dropped too.
    const std::string host_upper = upper_ascii(host_exact) + " ";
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
        {"WarmBoot", (bin / "warmboot").string()},
        {"A:\\TOOLS\\BOOT.SH ", (drives.a / "Tools" / "Boot.sh").string()},
        {host_upper.c_str(), (bin / "warmboot").string()},
        {host_exact.c_str(), host_exact},
        {"/NO/SUCH/PROGRAM ", ""},
        {"A:\\PLAIN.TXT", ""},  // not executable
        {"A:\\WARMBOOT", ""},   // a drive path is not searched for on PATH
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
        // The request keeps the name as typed, trailing blank and case included; the resolved path
        // travels separately as the host argument.
        EXPECT_EQ(replaced_end.program, c.program);
        EXPECT_EQ(replaced_end.args, (std::vector<std::string>{c.program, "B:"}));
    }
}

TEST(Programs, ReplaceProgramExecsADrivePathAHostPathAndAPathNameInOtherCase) {
    ProgramDrives drives;
    fs::path bin = drives.base / "bin";
    // "$0" is the path the script was started by and "$@" holds the arguments after the first, so
    // {program, "B:"} records the host path followed by "|B:|".
    const std::string body = "printf '%s|' \"$0\" \"$@\" > \"$VEMRO_TEST_RECORD\"\n";
    ProgramDrives::script(drives.a / "Mark.sh", body);
    ProgramDrives::script(bin / "hostmark", body);
    ProgramDrives::script(bin / "能mark", body);  // 能 ends in 0x5C, no separator
    const fs::path record = drives.a / "MARKED.TXT";
    setenv("VEMRO_TEST_RECORD", record.c_str(), 1);
    setenv("PATH", bin.c_str(), 1);
    // Without a hook, replace_program execs the program itself, so a successful call does not
    // return and has to be made in a child process.
    machine.hooks.replace = nullptr;
    struct Case {
        std::string program;
        fs::path host;
    } cases[] = {
        {"a:\\mark.sh ", drives.a / "Mark.sh"},
        {upper_ascii((bin / "hostmark").string()) + " ", bin / "hostmark"},
        {"HOSTMARK ", bin / "hostmark"},
        {"能MARK ", bin / "能mark"},
    };
    for (const Case& c : cases) {
        fs::remove(record);
        pid_t child = fork();
        if (child == 0) {
            replace_program(c.program.c_str(), {c.program, "B:"});
            // Leaving by _exit keeps the fixture's destructor from running in the child, where it
            // would delete directories the parent still uses; 9 cannot be taken for the script's
            // 0.
            _exit(9);  // came back: not replaced
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.program << " " << status;
        EXPECT_EQ(TempDrives::get(record), c.host.string() + "|B:|") << c.program;
    }
    unsetenv("VEMRO_TEST_RECORD");
}
