// The shell escape: the user's shell with a start-up file of its own that
// makes EXIT leave it, on the terminal, the user's files untouched.
#include "platform/shell_escape.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/command_words.h"

namespace {

std::string base_name(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "alias EXIT=exit ..." for every spelling of exit but the lower-case one.
std::string exit_aliases() {
    const char* word = "exit";
    std::string line = "alias";
    for (int mask = 1; mask < 16; ++mask) {
        std::string name = word;
        for (int i = 0; i < 4; ++i)
            if (mask & (1 << i)) name[i] = static_cast<char>(name[i] - 'a' + 'A');
        line += " " + name + "=exit";
    }
    return line + "\n";
}

// What bash reads for an interactive shell, then the aliases.
std::string bash_start_file() {
    return "[ -r /etc/bash.bashrc ] && . /etc/bash.bashrc\n"
           "[ -r ~/.bashrc ] && . ~/.bashrc\n" +
           exit_aliases();
}

// ENV put back as the user had it, the file it names read, then the aliases.
std::string env_start_file() {
    const char* user_env = std::getenv("ENV");
    std::string text;
    if (user_env) {
        text = "ENV=" + shell_quoted(user_env) +
               "; export ENV\n"
               "eval \"vemro_user_env=\\\"$ENV\\\"\"\n"
               "[ -r \"$vemro_user_env\" ] && . \"$vemro_user_env\"\n"
               "unset vemro_user_env\n";
    } else {
        text = "unset ENV\n";
    }
    return text + exit_aliases();
}

// Writes text to a new temporary file; empty when that fails.
std::string write_temporary_file(const std::string& text) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/vemro-shell.XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) return "";
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (close(fd) != 0) written = false;
    if (!written) {
        unlink(pattern.c_str());
        return "";
    }
    return pattern;
}

}  // namespace

ShellEscape prepare_shell_escape() {
    const char* variable = std::getenv("SHELL");
    ShellEscape shell;
    shell.words = {variable && *variable ? variable : "/bin/sh"};
    shell.on_terminal = true;
    const bool bash = base_name(shell.words[0]) == "bash";
    shell.start_file = write_temporary_file(bash ? bash_start_file() : env_start_file());
    if (!shell.start_file.empty()) {
        if (bash)
            shell.words.insert(shell.words.end(), {"--rcfile", shell.start_file});
        else
            shell.env = shell.start_file;
    }
    shell.words.push_back("-i");  // interactive even when a standard stream is no terminal
    return shell;
}

void attach_to_terminal() {
    int terminal = -1;
    for (int stream = 0; stream <= 2; ++stream) {
        if (isatty(stream)) continue;
        if (terminal < 0) terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
        if (terminal < 0) return;
        dup2(terminal, stream);
    }
    if (terminal > 2) close(terminal);
}

void finish_shell_escape(const ShellEscape& shell) {
    if (!shell.start_file.empty()) unlink(shell.start_file.c_str());
}
