// The access check of --switch on /dev/tty: plain line prompts, the password
// read with the terminal's echo off (and the echo back on whatever ends the
// program meanwhile). The typed password lives only in the buffers here and
// is wiped before they go.
#include "host/switch_access.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "access/access_dialog.h"
#include "access/wipe_secret.h"
#include "common/bounded_text.h"
#include "common/write_all.h"
#include "state/program_state.h"

namespace {

constexpr std::size_t typed_limit = 12;  // what the dialog's field takes

struct Terminal {
    int fd = -1;
    ~Terminal() {
        if (fd >= 0) static_cast<void>(close(fd));
    }
    void say(const char* text) const { static_cast<void>(write_all(fd, text, std::strlen(text))); }
};

// The terminal's settings while its echo is off, put back by a signal that
// ends the program there (Ctrl-C at the password prompt).
int quiet_fd = -1;
termios echoing{};
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void restore_echo_and_end(int signal_number) {
    static_cast<void>(tcsetattr(quiet_fd, TCSANOW, &echoing));
    static_cast<void>(std::signal(signal_number, SIG_DFL));
    static_cast<void>(std::raise(signal_number));
}

void set_signals(void (*handler)(int)) {
    for (const int signal_number : ending_signals) static_cast<void>(std::signal(signal_number, handler));
}

// One line from the terminal into buffer (at most typed_limit printable
// characters kept, as the dialog's field keeps them); false at the end of
// input. With hidden the terminal does not echo it.
bool read_typed(const Terminal& terminal, char (&buffer)[typed_limit + 1], bool hidden) {
    termios before{};
    const bool echo_off = hidden && tcgetattr(terminal.fd, &before) == 0;
    if (echo_off) {
        quiet_fd = terminal.fd;
        echoing = before;
        set_signals(restore_echo_and_end);
        termios quiet = before;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        static_cast<void>(tcsetattr(terminal.fd, TCSAFLUSH, &quiet));
    }
    std::size_t length = 0;
    bool line_read = false;
    for (;;) {
        char c = 0;
        const ssize_t got = read(terminal.fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (c == '\n' || c == '\r') {
            line_read = true;
            break;
        }
        if (c >= 32 && c <= 126 && length < typed_limit) buffer[length++] = c;
    }
    buffer[length] = '\0';
    if (echo_off) {
        static_cast<void>(tcsetattr(terminal.fd, TCSANOW, &before));
        set_signals(SIG_DFL);
    }
    return line_read;
}

bool ask_name(const Terminal& terminal) {
    char name[typed_limit + 1];
    for (;;) {
        terminal.say("Name: ");
        if (!read_typed(terminal, name, false)) return false;
        if (name[0] != '\0' || settings.name_required != 1) break;
    }
    copy_text(run_state.user_name, name);
    return true;
}

std::int16_t ask_password(const Terminal& terminal, const SystemEntry& entry) {
    char typed[typed_limit + 1];
    for (int tries = 0; tries < 3; ++tries) {
        do {
            terminal.say("Password: ");
            if (!read_typed(terminal, typed, true)) {
                wipe_secret(typed);
                return access_cancelled;
            }
        } while (typed[0] == '\0');  // an empty password uses up no attempt
        const bool equal = password_matches(typed, entry);
        wipe_secret(typed);
        if (equal) {
            if (run_state.user_name[0] == '\0') copy_text(run_state.user_name, entry.default_user);
            return access_granted;
        }
        terminal.say("Wrong password.\n");
    }
    return access_refused;
}

}  // namespace

std::int16_t ask_access_on_terminal(int e, std::string& error) {
    const SystemEntry& entry = systems.entries[e];
    Terminal terminal;
    terminal.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.fd < 0) {
        error = std::strerror(errno);
        return access_no_terminal;
    }
    run_state.user_name[0] = '\0';
    char title[64];
    format_text(title, "Configuration %c asks for %s.\n", 'A' + e,
                entry.access_kind == 1   ? "a name"
                : entry.access_kind == 2 ? "a password"
                                         : "a name and a password");
    terminal.say(title);
    if ((entry.access_kind == 1 || entry.access_kind == 3) && !ask_name(terminal)) return access_cancelled;
    if (entry.access_kind == 2 || entry.access_kind == 3) return ask_password(terminal, entry);
    return access_granted;
}
