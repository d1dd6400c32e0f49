// The real vemro binary in a pseudo-terminal of 80 x 25: started on a drive
// tree, given the key A once it has drawn, and waited for. Safe to call from
// several threads: the child only execs, with an environment made before the
// fork.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

struct BinaryRun {
    bool killed = false;  // ended by SIGKILL
    int signal = 0;
    int status = -1;             // exit status when it exited
    bool hung = false;           // no end within the guard time
    long pid = 0;                // the process it ran as
    std::string output;          // what it wrote to the terminal
    long long after_key_us = 0;  // from the key sent to the end of the run
};

// extra: "NAME=value" entries that replace those of the test's environment.
// binary: the product, or the test build (VEMRO_TEST_BUILD_BINARY) with its
// crash switches. kill_after_us >= 0: SIGKILL that long after the key was
// sent (a kill at a moment in real time).
inline BinaryRun run_binary_in_pty(const std::vector<std::string>& args, const std::vector<std::string>& extra,
                                   const char* binary = VEMRO_BINARY, long kill_after_us = -1) {
    std::vector<std::string> words{binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> env{"TERM=xterm"};
    for (const std::string& e : extra) env.push_back(e);
    auto replaced = [&](const char* entry) {
        const char* eq = std::strchr(entry, '=');
        const std::string name(entry, eq ? static_cast<std::size_t>(eq - entry) : std::strlen(entry));
        if (name.rfind("VEMRO_", 0) == 0) return true;  // only what the caller gives
        for (const std::string& e : env)
            if (e.compare(0, name.size() + 1, name + "=") == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    BinaryRun run;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return run;
    run.pid = child;
    if (child == 0) {
        execve(argv[0], argv.data(), envp.data());
        // Says why on the terminal (the run's output) with calls safe after a
        // fork in a threaded process.
        char why[] = "execve failed: errno 000\n";
        const int code = errno % 1000;
        why[21] = static_cast<char>('0' + code / 100);
        why[22] = static_cast<char>('0' + code / 10 % 10);
        why[23] = static_cast<char>('0' + code % 10);
        if (write(STDERR_FILENO, why, sizeof why - 1) < 0) _exit(127);
        _exit(127);
    }
    bool sent = false;
    auto seconds_now = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return now.tv_sec;
    };
    const time_t guard = seconds_now() + 30;  // a guard only: a run takes milliseconds
    auto micros_now = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
    };
    long long key_sent_us = 0;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        const int ready = poll(&p, 1, 1000);
        if (ready < 0 && errno == EINTR) continue;
        if (seconds_now() > guard) {
            run.hung = true;
            kill(child, SIGKILL);
            break;
        }
        if (ready == 0) continue;
        char buffer[4096];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO: the child has closed the terminal
        run.output.append(buffer, static_cast<std::size_t>(got));
        if (!sent) {
            sent = write(master, "A", 1) == 1;
            key_sent_us = micros_now();
            if (sent && kill_after_us >= 0) {
                timespec pause{kill_after_us / 1'000'000, kill_after_us % 1'000'000 * 1000};
                while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
                kill(child, SIGKILL);
            }
        }
    }
    run.after_key_us = micros_now() - key_sent_us;
    close(master);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
        run.killed = run.signal == SIGKILL;
    } else if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}
