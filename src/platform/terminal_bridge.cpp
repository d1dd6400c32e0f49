#include "platform/terminal_bridge.h"

#include <langinfo.h>
#include <linux/tiocl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <ncursesw/curses.h>

#include "common/bounded_text.h"
#include "platform/terminal_draw.h"
#include "platform/terminal_glyphs.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_signals.h"

namespace {

bool started = false;         // the terminal library runs
bool program_has_it = false;  // and the terminal is in the program's mode

constexpr std::int64_t output_refresh_ms = 30;

// The terminal's size from the system, without starting anything.
bool terminal_size(int& columns, int& rows) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

// Set by SIGWINCH; the size is taken on at the next pump. The handler is ours
// rather than the library's so that a resize while the program is busy, or
// while a child has the terminal, is not lost.
volatile sig_atomic_t resized = 0;

void on_resize(int) { resized = 1; }

void install_resize_handler() {
    struct sigaction action{};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
}

void take_new_size() {
    resized = 0;
    int columns = 0, rows = 0;
    if (terminal_size(columns, rows)) resize_term(rows, columns);
    terminal_draw_invalidate();
}

// Draws what changed, at the terminal's current size.
void bring_terminal_up_to_date() {
    if (resized) take_new_size();
    terminal_draw_update();
}

// ncursesw needs a UTF-8 character type; without one from the environment
// (LANG unset or C) the C library's own UTF-8 locale stands in.
void use_utf8_locale() {
    setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
    if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr) setlocale(LC_CTYPE, "en_US.UTF-8");
}

void size_error(std::string& error, int columns, int rows) {
    char message[160];
    format_text(message, "the terminal is %d x %d; VEMRO needs at least %d columns and %d rows", columns, rows,
                screen_columns, min_screen_rows);
    error = message;
}

// Gives the terminal its normal mode; the library's state is kept for a
// take-back.
void give_terminal_away() {
    terminal_signals_set_held(false);
    if (!program_has_it) return;
    def_prog_mode();
    endwin();
    terminal_signals_restore_settings();
    program_has_it = false;
}

void restore_terminal_at_exit() { give_terminal_away(); }

// On the real machine a child program starts on the screen as the program
// left it: a cleared screen, or a message such as the shell escape's. The
// normal screen that the terminal returns to gets the same text, up to the
// cursor, so the child's output follows it.
void carry_screen_over() {
    const TextScreen& screen = machine.screen;
    std::string text = "\x1b[H\x1b[2J";
    for (int row = 1; row <= screen.cursor_row && row <= screen.rows; ++row) {
        std::string line;
        const int last = row == screen.cursor_row ? screen.cursor_column - 1 : screen_columns;
        for (int column = 1; column <= last; ++column) {
            const Cell& cell = screen.cells[row - 1][column - 1];
            if (cell.kind != CellKind::wide_right) append_utf8(line, terminal_glyph(cell.code));
        }
        if (row != screen.cursor_row) {
            line.erase(line.find_last_not_of(' ') + 1);
            line += "\r\n";
        }
        text += line;
    }
    if (write(STDOUT_FILENO, text.data(), text.size()) < 0) {
        // the child gets the terminal all the same
    }
}

// An escape with a key right behind it is Alt with that key.
HostKey next_host_key(int result, wint_t c) {
    HostKey key{static_cast<int>(c), result == KEY_CODE_YES, false};
    if (!key.is_code && c == 27) {
        wint_t after = 0;
        const int after_result = get_wch(&after);
        if (after_result != ERR) key = HostKey{static_cast<int>(after), after_result == KEY_CODE_YES, true};
    }
    return key;
}

// Reads every key that waits into the keyboard.
void read_waiting_keys() {
    wint_t c = 0;
    for (int result = get_wch(&c); result != ERR; result = get_wch(&c)) {
        KeyEvent event;
        if (terminal_key_value(next_host_key(result, c), event)) push_key(event);
    }
}

}  // namespace

bool terminal_shift_held() {
    char request = TIOCL_GETSHIFTSTATE;
    if (ioctl(STDIN_FILENO, TIOCLINUX, &request) != 0) return false;
    constexpr int shift_bits = 1 << 0 | 1 << 4 | 1 << 5;  // SHIFT, left SHIFT, right SHIFT
    return (request & shift_bits) != 0;
}

bool terminal_start(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return false;
    }
    int columns = 0, rows = 0;
    if (terminal_size(columns, rows) && (columns < screen_columns || rows < min_screen_rows)) {
        size_error(error, columns, rows);
        return false;
    }
    use_utf8_locale();
    terminal_signals_save_settings();
    terminal_signals_install();
    install_resize_handler();
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        error = "the terminal type is unknown (TERM)";
        return false;
    }
    started = true;
    program_has_it = true;
    terminal_signals_keep_reset_sequence();
    terminal_signals_set_held(true);
    std::atexit(restore_terminal_at_exit);
    const char* cursor_address = tigetstr("cup");
    if (cursor_address == nullptr || cursor_address == reinterpret_cast<const char*>(-1)) {
        error = "the terminal cannot place the cursor (TERM)";
        give_terminal_away();
        return false;
    }
    if (COLS < screen_columns || LINES < min_screen_rows) {
        size_error(error, COLS, LINES);
        give_terminal_away();
        return false;
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    machine.screen.rows = LINES < max_screen_rows ? LINES : max_screen_rows;
    terminal_draw_begin();
    return true;
}

void terminal_attach_hooks() {
    machine.hooks.pump = terminal_pump;
    machine.hooks.output_tick = terminal_output_tick;
    machine.hooks.hand_over_terminal = terminal_hand_over;
    machine.hooks.take_back_terminal = terminal_take_back;
    machine.hooks.replace = terminal_replace;
    machine.hooks.end = terminal_end;
}

// Every read ends when the library has nothing left, so whatever has not
// been read yet is still waiting on the terminal itself: one poll tells.
void terminal_pump(int wait_ms) {
    if (!program_has_it) return;
    bring_terminal_up_to_date();
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, wait_ms < 0 ? -1 : wait_ms);
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL))) raise(SIGHUP);  // the terminal is gone
    if (ready > 0) read_waiting_keys();
    if (resized) bring_terminal_up_to_date();
}

void terminal_output_tick() {
    if (program_has_it && terminal_steady_ms() - terminal_draw_last_ms() >= output_refresh_ms)
        bring_terminal_up_to_date();
}

void terminal_hand_over() {
    if (!program_has_it) return;
    bring_terminal_up_to_date();
    give_terminal_away();
    carry_screen_over();
}

void terminal_take_back() {
    if (!started || program_has_it) return;
    reset_prog_mode();
    keypad(stdscr, TRUE);  // the child left the cursor keys in their normal mode
    program_has_it = true;
    terminal_signals_set_held(true);
    terminal_draw_invalidate();
    bring_terminal_up_to_date();
}

void terminal_replace(const std::string& host_program, const ProgramEnd& end) {
    std::vector<std::string> words = end.args;
    if (words.empty()) words.push_back(host_program);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const bool had_it = program_has_it;
    give_terminal_away();
    execv(host_program.c_str(), argv.data());
    if (had_it) terminal_take_back();
}

void terminal_end(const ProgramEnd& end) {
    give_terminal_away();
    const std::string text = terminal_text_utf8(machine.standard_error_record) + machine.host_notes;
    const char* bytes = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, bytes, left);
        if (written <= 0) break;  // nothing more can be done on the way out
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    std::exit(end.status);
}
