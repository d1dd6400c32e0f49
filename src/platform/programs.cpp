// Program execution on the host. A command line goes to the command
// interpreter ($COMSPEC -c LINE, else /bin/sh -c LINE) in the root of the
// current drive, with the terminal handed over while it runs; the line is the
// user's own command and reaches the interpreter as written, except that
// words naming files on mapped drives in MS-DOS form become host paths.
// Replacing the program resolves the program like MS-DOS (a file on a drive)
// or like the host (PATH), then hands it to the exec hook or execs it.
#include "platform/programs.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/machine.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// "X:" alone, or "X:" followed by a backslash or slash, X a mapped drive.
bool names_mapped_drive(const std::string& word) {
    if (word.size() < 2 || word[1] != ':' || (word.size() > 2 && word[2] != '\\' && word[2] != '/')) return false;
    int drive = dos_path_drive(word.c_str());
    return drive >= 0 && !machine.drives.root[drive].empty();
}

// The word as the shell reads it literally: single-quoted unless every
// character is one the shell leaves alone.
std::string shell_quoted(const std::string& word) {
    bool plain = !word.empty();
    for (char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("/._-+,:@%=", c)) plain = false;
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The line "command" alone, in any case, blanks around it allowed.
bool is_shell_escape(const std::string& line) {
    std::size_t start = 0, end = line.size();
    while (start < end && is_blank(line[start])) ++start;
    while (end > start && is_blank(line[end - 1])) --end;
    return dos_names_match(line.substr(start, end - start).c_str(), "COMMAND");
}

std::string environment_or(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// Runs a program in the root of the current drive and waits for it. As the
// C library's system() does, the parent ignores the terminal's interrupt and
// quit keys meanwhile, so that they reach the child only.
void run_and_wait(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const std::string& root = machine.drives.root[machine.drives.current];

    struct sigaction ignore = {}, old_interrupt, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);

    pid_t child = fork();
    if (child == 0) {
        sigaction(SIGINT, &old_interrupt, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!root.empty() && chdir(root.c_str()) != 0) _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (child > 0) {
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
}

bool is_executable_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Searches the directories of PATH for name, exactly or without regard to case.
bool search_path(const std::string& name, bool any_case, std::string& found) {
    std::string path = environment_or("PATH", "/usr/local/bin:/usr/bin:/bin");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;  // the current directory is the drive, searched already
        if (!any_case) {
            if (is_executable_file(dir + "/" + name)) {
                found = dir + "/" + name;
                return true;
            }
            continue;
        }
        DIR* stream = opendir(dir.c_str());
        if (!stream) continue;
        std::string best;
        while (dirent* entry = readdir(stream))
            if (dos_names_match(entry->d_name, name.c_str()) && is_executable_file(dir + "/" + entry->d_name) &&
                (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0))
                best = entry->d_name;
        closedir(stream);
        if (!best.empty()) {
            found = dir + "/" + best;
            return true;
        }
    }
    return false;
}

// The host program a program name stands for: a file on a mapped drive, else
// a program on PATH (for a plain name). False when there is none to run.
bool resolve_program(const std::string& name, std::string& host) {
    ResolvedPath resolved;
    if (resolve_dos_path(name.c_str(), false, resolved)) {
        struct stat info;
        if (stat(resolved.host.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            host = resolved.host;
            return is_executable_file(host);
        }
    }
    if (name.find_first_of("/\\:") != std::string::npos) return false;
    return search_path(name, false, host) || search_path(name, true, host);
}

}  // namespace

std::string translate_command_line(const char* command_line) {
    std::string line = command_line ? command_line : "";
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (is_blank(line[i])) {
            out += line[i++];
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !is_blank(line[end])) ++end;
        std::string word = line.substr(i, end - i);
        std::string host;
        if (names_mapped_drive(word) && dos_host_path(word.c_str(), host))
            out += shell_quoted(host);
        else
            out += word;
        i = end;
    }
    return out;
}

void run_command_line(const char* command_line) {
    std::string line = command_line ? command_line : "";
    machine.ran.push_back(line);
    machine.standard_error_record.clear();
    if (!machine.run_commands) return;

    std::vector<std::string> words;
    if (is_shell_escape(line))
        words = {environment_or("SHELL", "/bin/sh")};
    else
        words = {environment_or("COMSPEC", "/bin/sh"), "-c", translate_command_line(line.c_str())};
    if (machine.hooks.hand_over_terminal) machine.hooks.hand_over_terminal();
    run_and_wait(words);
    if (machine.hooks.take_back_terminal) machine.hooks.take_back_terminal();
}

void replace_program(const char* program, const std::vector<std::string>& args) {
    if (!program) return;
    std::string name = program;
    while (!name.empty() && is_blank(name.back())) name.pop_back();
    std::string host;
    if (name.empty() || !resolve_program(name, host)) return;
    ProgramEnd end{EndKind::exec, 0, program, args};
    if (machine.hooks.replace) {
        machine.hooks.replace(host, end);
        return;
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    if (argv.empty()) argv.push_back(const_cast<char*>(host.c_str()));
    argv.push_back(nullptr);
    execv(host.c_str(), argv.data());
}
