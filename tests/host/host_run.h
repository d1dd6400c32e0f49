// Runs the real vemro binary as a user would from a script: standard input
// /dev/null, standard output and standard error to pipes, no terminal (not
// even a controlling one: /dev/tty does not open), on a drive tree of real
// directories (drive X in ROOT/x).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/shift_jis.h"
#include "support/test_machine.h"

// Runs the program under test in a forked child and collects its exit status and both output
// streams. A DriveTree makes a temporary directory with one lower-case subdirectory per drive and
// maps MS-DOS paths onto it. run_vemro passes that mapping to the child in VEMRO_DRIVES and drains
// the two pipes before it waits for the child. Tests write files first, run, then look at the tree
// through read, exists or snapshot.
struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

struct DriveTree {
    std::string root;
    // Copies of a DriveTree share this one object, so a tree can be returned by value and still
    // name the same directory.
    std::shared_ptr<TemporaryTree> tree;
    std::vector<char> drives;

    explicit DriveTree(std::vector<char> mapped = {'A'}) : drives(std::move(mapped)) {
        // mkdtemp overwrites the X's in place, so this must be a writable array.
        char name[] = "/tmp/vemro-host.XXXXXX";
        if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
        root = name;
        tree = std::make_shared<TemporaryTree>(root);
        for (char d : drives) std::filesystem::create_directories(dir(d));
    }
    std::string dir(char drive) const { return root + "/" + static_cast<char>(drive - 'A' + 'a'); }
    // The host file of "X:\DIR\NAME", with the case as written.
    std::string host(const std::string& dos_path) const {
        std::string rest;
        // Skips the three characters of "X:\", which the path must have: "A:\DEV\X.SYS" becomes
        // ROOT/a/DEV/X.SYS. Stepping by whole characters keeps a 0x5C second byte of a Shift-JIS
        // character from turning into a slash.
        for (const char* c = dos_path.c_str() + 3; *c != '\0';) {
            const char* next = next_character(c);
            rest += *c == '\\' ? std::string("/") : std::string(c, next);
            c = next;
        }
        return dir(dos_path[0]) + "/" + rest;
    }
    void write(const std::string& dos_path, const std::string& bytes) const {
        const std::string path = host(dos_path);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    bool exists(const std::string& dos_path) const { return std::filesystem::is_regular_file(host(dos_path)); }
    // A missing file reads as "", just like an empty one; exists tells them apart.
    std::string read(const std::string& dos_path) const {
        std::ifstream in(host(dos_path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string drives_variable() const {
        std::string text;
        for (char d : drives) text += (text.empty() ? "" : ",") + std::string(1, d) + "=" + dir(d);
        return text;
    }
    // Every file of the tree with its bytes, size and last-write time to the
    // nanosecond: what "unchanged, stamps included" compares.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            struct stat info;
            if (lstat(entry.path().c_str(), &info) != 0) continue;
            // Directories get an entry too, so a file created and deleted again still shows
            // through its directory's changed time.
            std::string value = std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " " +
                                std::to_string(info.st_mode);
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                value += " " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            files[entry.path().string()] = value;
        }
        return files;
    }
};

// With output_file, standard output goes to that file instead (/dev/full).
inline HostRun run_vemro(const DriveTree& tree, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& environment = {},
                         const char* output_file = nullptr) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        // A newly forked child leads no process group, which setsid requires.
        setsid();
        const int null_input = open("/dev/null", O_RDONLY);
        dup2(null_input, 0);
        const int output = output_file ? open(output_file, O_WRONLY) : out_pipe[1];
        dup2(output, 1);
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        if (chdir(tree.root.c_str()) != 0) _exit(120);
        setenv("VEMRO_DRIVES", tree.drives_variable().c_str(), 1);
        // Settings inherited from the caller's shell must not sway the result. The environment
        // argument is applied after these defaults, so it can replace even VEMRO_DRIVES.
        unsetenv("VEMRO_PROGRAM");
        unsetenv("VEMRO_SHIFT");
        setenv("TERM", "dumb", 1);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(VEMRO_BINARY)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(VEMRO_BINARY, argv.data());
        // Reached only when execv fails; _exit skips the test process's exit handlers and its
        // buffered output, which the child holds a copy of.
        _exit(127);
    }
    // While the parent held a write end, read would never report end of file.
    close(out_pipe[1]);
    close(err_pipe[1]);
    HostRun run;
    // Both pipes are watched together: reading one to its end first could leave the child blocked
    // on the other, full one.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_pipes = 2;
    while (open_pipes > 0) {
        // The limit is 60 seconds without output, not for the whole run.
        if (poll(fds, 2, 60'000) <= 0) break;  // a guard against a hang only
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                close(fds[i].fd);
                // poll ignores a negative descriptor, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open_pipes;
                continue;
            }
            (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(got));
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    int status = 0;
    waitpid(child, &status, 0);
    // Death by a signal is reported as a shell does: signal 9 gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// The lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b", and an empty text
    // gives none.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

inline bool has_line(const std::string& text, const std::string& line) {
    for (const std::string& l : lines_of(text))
        if (l == line) return true;
    return false;
}
