// run_scenario: the drive tree is made here, the program runs in a forked
// child (a fresh image of the test binary when the test main asks for it),
// and the child's RunResult comes back through a pipe.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "control/main_driver.h"
#include "image/fat_volume.h"
#include "support/scenario.h"
#include "support/scenario_wire.h"
#include "support/script_player.h"

namespace {

// Loops because a pipe may take fewer bytes than offered. On an error it just stops, and the
// parent notices from the missing bytes.
void write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// End of file comes only when no process holds the write end any more, so the parent has to close
// its own copy before calling this.
std::string read_all(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::vector<std::string> file_trace;

// Image writes and flushes counted; the one numbered image_write_fail_at fails.
long image_writes = 0;
long image_write_fail_at = 0;
// Counts before comparing, so the first operation is number 1 and a limit of 0 never matches. With
// 3, only the third operation fails and later ones succeed again.
bool count_image_write(const char*, std::uint64_t, std::size_t) { return ++image_writes != image_write_fail_at; }

void trace_file_operation(const char* operation, const char* path) {
    file_trace.push_back(std::string(operation) + " " + (path ? path : ""));
}

// Upper-case letters without duplicates, the listed drives first and then those named by files:
// drives {'A'} with a file "b:\X" gives A, B. A path without a drive is passed over here;
// run_scenario throws on it.
std::vector<char> drives_of(const Scenario& scenario) {
    std::vector<char> drives;
    auto add = [&](char d) {
        d = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
        for (char have : drives)
            if (have == d) return;
        drives.push_back(d);
    };
    for (char d : scenario.drives) add(d);
    for (const auto& [path, bytes] : scenario.files) {
        char d;
        std::string rest;
        if (split_dos_path(path, d, rest)) add(d);
    }
    return drives;
}

// Set by a test main that runs scenario children in a fresh process.
bool fresh_process_children = false;
constexpr const char* child_flag = "--vemro-scenario-child";

// The forked child: runs the program and writes its report to fd.
[[noreturn]] void run_child(const Scenario& scenario, const std::string& root, int fd) {
    ::alarm(120);  // a run that hangs in real time is cut; the parent reports the signal
    const int null_in = ::open("/dev/null", O_RDONLY);
    // The log lies in the root beside the drive directories, so it is on none of the mapped drives
    // and goes away with the tree.
    const int log = ::open((root + "/child-output.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (null_in >= 0) ::dup2(null_in, 0);
    if (log >= 0) {
        ::dup2(log, 1);
        ::dup2(log, 2);
    }

    // Builds a list such as "A=/tmp/r/a,B=/tmp/r/b". It has to be in the environment before
    // machine_start_from_environment is called.
    std::string map;
    for (char d : drives_of(scenario)) {
        if (!map.empty()) map += ",";
        map += std::string(1, d) + "=" + drive_directory(root, d);
    }
    ::setenv("VEMRO_DRIVES", map.c_str(), 1);
    ::unsetenv("VEMRO_SHIFT");
    // Cleared when not given, so that a value from the tester's own environment cannot leak into
    // the run.
    if (!scenario.program_path.empty())
        ::setenv("VEMRO_PROGRAM", scenario.program_path.c_str(), 1);
    else
        ::unsetenv("VEMRO_PROGRAM");
    // Comes last, so a scenario can override the variables set above.
    for (const auto& [name, value] : scenario.environment) ::setenv(name.c_str(), value.c_str(), 1);

    ChildReport report;
    // This ending stands when vemro_main returns without throwing a ProgramEnd.
    report.end = ProgramEnd{EndKind::stalled, -1, {}, {}};
    std::string error;
    if (!machine_start_from_environment(error)) {
        report.end = ProgramEnd{EndKind::exit, -2, "drive map: " + error, {}};
    } else {
        machine.screen.rows = scenario.rows;
        screen_clear(machine.screen);
        machine.shift_now = scenario.shift_at_start;
        machine.run_commands = scenario.run_commands;
        machine.idle_poll_ms = static_cast<int>(scenario.poll_ms);
        machine.faults = scenario.faults;
        // Must follow the copy of the faults, which would overwrite the observer.
        if (scenario.trace_file_operations) machine.faults.observe = trace_file_operation;
        image_write_fail_at = scenario.image_write_fail_at;
        fat_set_io_observer(FatIoObserver{count_image_write});
        for (char d : scenario.read_only_drives)
            machine.drives.read_only[std::toupper(static_cast<unsigned char>(d)) - 'A'] = true;
        attach_test_hooks(scenario.start, scenario.time_budget_ms, scenario.output_budget);
        script_player.steps = scenario.script;
        script_player.on_snapshot = [&](const std::string& name) {
            keep_for_result([&] { report.snapshots[name] = take_screen_shot(); });
        };
        script_player.on_measure = [&](const std::string& name) {
            // Creates the map entry first, so that its allocation is already taken off when
            // current_usage measures. Otherwise every measure would itself show up as heap growth.
            keep_for_result([&] { report.usage[name]; });
            report.usage[name] = current_usage();
        };

        // argv points into these strings, so the list must be complete before the pointers are
        // taken; a growing vector could move them.
        std::vector<std::string> words{machine.program_path};
        for (const std::string& a : scenario.args) words.push_back(a);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        try {
            vemro_main(static_cast<int>(words.size()), argv.data());
        } catch (const ProgramEnd& e) {
            report.end = e;
        }
    }

    // Reached after a failed drive map too, so the parent gets a full report either way.
    report.screen = take_screen_shot();
    report.standard_error = machine.standard_error_record;
    report.host_notes = machine.host_notes;
    report.ran = machine.ran;
    report.bells = machine.screen.bells;
    report.clicks = machine.clicks;
    report.elapsed_ms = script_player.now_ms - script_player.start_ms;
    report.file_operations = machine.faults.operations;
    report.image_writes = image_writes;
    report.file_trace = file_trace;
    report.usage_at_end = current_usage();
    // The _exit after this runs no destructors, so a forked child's copy of the TemporaryTree does
    // not delete files the parent still has to read.
    write_all(fd, to_bytes(report));
    ::_exit(0);
}

}  // namespace

int run_scenario_child_if_requested(int argc, char** argv) {
    fresh_process_children = true;
    // The four arguments are the program name, the flag, the tree's root and the number of the
    // pipe's write descriptor. The flag set above stays on when this returns -1, and that is what
    // sends later runs through execv.
    if (argc != 4 || std::strcmp(argv[1], child_flag) != 0) return -1;
    const std::string root = argv[2];
    const std::string bytes = read_host_file(root + "/scenario.bin");
    ::unlink((root + "/scenario.bin").c_str());
    Scenario scenario;
    from_bytes(bytes, scenario);
    run_child(scenario, root, std::atoi(argv[3]));
}

RunResult run_scenario(const Scenario& scenario) {
    RunResult result;
    result.root = make_temporary_root();
    result.tree = std::make_shared<TemporaryTree>(result.root);
    for (char d : drives_of(scenario)) make_directories(drive_directory(result.root, d));
    for (const auto& [path, bytes] : scenario.files) {
        char d;
        std::string rest;
        // The result already owns the tree, so unwinding removes it.
        if (!split_dos_path(path, d, rest)) throw std::runtime_error("not an MS-DOS path: " + path);
        write_host_file(drive_directory(result.root, d) + "/" + rest, bytes);
    }

    // Written before the fork, so the file is complete when the new image looks for it.
    if (fresh_process_children) write_host_file(result.root + "/scenario.bin", to_bytes(scenario));
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // Output still buffered would be copied into the child and could come out a second time there.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(fds[0]);
        // The write end stays open across execv because pipe sets no close-on-exec flag, so
        // passing its number as text is enough.
        if (fresh_process_children) {
            // A fresh image of the test binary: no program state left over
            // from tests that ran in this process before.
            const std::string fd = std::to_string(fds[1]);
            // The heap measure counts chunks kept in malloc's thread cache as
            // in use, which makes it depend on the binary's layout; without
            // the cache every byte held shows, and only those.
            ::setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
            char* argv[] = {const_cast<char*>("vemro-scenario"), const_cast<char*>(child_flag), result.root.data(),
                            const_cast<char*>(fd.c_str()), nullptr};
            ::execv("/proc/self/exe", argv);
            ::_exit(127);
        }
        // Without a fresh image the child goes on as a copy of this process, with whatever state
        // earlier tests left in it.
        run_child(scenario, result.root, fds[1]);
    }
    ::close(fds[1]);
    // Reads to the end before waiting: a report larger than the pipe's buffer would block the
    // child in write while the parent sat in waitpid.
    const std::string bytes = read_all(fds[0]);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // A run killed by the alarm gives crashed with SIGALRM; a failed execv exits with 127 and
    // sends no bytes, which gives crashed with signal 0.
    if (WIFSIGNALED(status) || bytes.empty()) {
        result.crashed = true;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return result;
    }
    // Fills only the ChildReport part; the root and tree set above stay, which keeps the files
    // readable for as long as the result lives.
    from_bytes(bytes, static_cast<ChildReport&>(result));
    return result;
}
