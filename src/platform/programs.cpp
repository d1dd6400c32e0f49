// Program execution on the host. A command line goes to the command
// interpreter ($COMSPEC -c LINE, else /bin/sh -c LINE) in the root of the
// current drive, with the terminal handed over while it runs; the line is the
// user's own command and reaches the interpreter as written, except that
// words naming files on mapped drives in MS-DOS form become host paths.
// Replacing the program finds the program on a drive, on the host or on
// PATH, then hands it to the exec hook or execs it.
#include "platform/programs.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/command_words.h"
#include "platform/dos_paths.h"
#include "platform/drive_images.h"
#include "platform/host_copies.h"
#include "platform/machine.h"
#include "platform/program_lookup.h"
#include "platform/shell_escape.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The line "command" alone, in any case, blanks around it allowed (the
// line already cut at its line end).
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
// quit keys meanwhile, so that they reach the child only. A non-empty env
// becomes the child's ENV; the shell escape's child gets the terminal on its
// three standard streams.
void run_and_wait(const ShellEscape& shell) {
    std::vector<char*> argv;
    for (const std::string& word : shell.words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const std::string root = drive_host_directory(machine.drives, machine.drives.current);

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
        if (!shell.env.empty() && setenv("ENV", shell.env.c_str(), 1) != 0) _exit(127);
        if (shell.on_terminal) attach_to_terminal();
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (child > 0) {
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
}

}  // namespace

namespace {

void run_line(const char* command_line, std::string (*translate)(const char*)) {
    machine.ran.push_back(command_line ? command_line : "");
    machine.standard_error_record.clear();
    if (!machine.run_commands) return;

    ShellEscape shell;
    if (is_shell_escape(cut_at_first_line_end(command_line)))
        shell = prepare_shell_escape();
    else
        shell.words = {environment_or("COMSPEC", "/bin/sh"), "-c", translate(command_line)};
    if (machine.hooks.hand_over_terminal) machine.hooks.hand_over_terminal();
    run_and_wait(shell);
    if (machine.hooks.take_back_terminal) machine.hooks.take_back_terminal();
    finish_shell_escape(shell);
    write_back_host_copies();
}

}  // namespace

void run_command_line(const char* command_line) { run_line(command_line, translate_command_line); }

void run_program_line(const char* command_line) { run_line(command_line, translate_program_line); }

void replace_program(const char* program, const std::vector<std::string>& args) {
    if (!program) return;
    std::string name = program;
    while (!name.empty() && is_blank(name.back())) name.pop_back();
    std::string host;
    if (name.empty() || !find_program(name, host)) return;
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
