// Giving the terminal back from a signal handler, with async-signal-safe
// calls only, before the signal ends the process.
#include "terminal/terminal_signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <ncursesw/curses.h>

#include "common/bounded_text.h"
#include "common/write_all.h"

namespace {

termios saved_settings;
bool settings_saved = false;
char reset_sequence[256] = "";
std::size_t reset_length = 0;
volatile sig_atomic_t held = 0;

// Every signal whose default action ends the process, but SIGKILL; the
// real-time signals follow below.
constexpr int ending_signals[] = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,
                                  SIGABRT, SIGTRAP,   SIGSYS,  SIGUSR1, SIGUSR2,   SIGALRM, SIGPIPE, SIGXCPU,
                                  SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT, SIGIO};

// A crash by stack overflow needs a stack of its own for the handler.
char handler_stack[64 * 1024];

void append_capability(const char* name, const char* fallback) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) value = fallback;
    append_text(reset_sequence, value);
}

void on_ending_signal(int signal_number) {
    if (held) {
        held = 0;
        if (settings_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
        write_all(STDOUT_FILENO, reset_sequence, reset_length);
    }
    // Die of the signal as if no handler had been there.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

}  // namespace

void terminal_signals_save_settings() { settings_saved = tcgetattr(STDIN_FILENO, &saved_settings) == 0; }

void terminal_signals_keep_reset_sequence() {
    reset_sequence[0] = '\0';
    append_capability("sgr0", "\x1b[m");
    append_capability("cnorm", "\x1b[?25h");
    append_capability("rmkx", "\x1b[?1l\x1b>");
    append_capability("rmcup", "\x1b[?1049l");
    reset_length = strnlen(reset_sequence, sizeof reset_sequence);
}

void terminal_signals_install() {
    stack_t stack{};
    stack.ss_sp = handler_stack;
    stack.ss_size = sizeof handler_stack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    action.sa_flags = SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal_number : ending_signals) sigaction(signal_number, &action, nullptr);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        sigaction(signal_number, &action, nullptr);
}

void terminal_signals_set_held(bool now_held) { held = now_held; }

void terminal_signals_restore_settings() {
    if (settings_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
}
