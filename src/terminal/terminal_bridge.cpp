// The bridge between the machine and the user's terminal: keys in, the text
// screen out, the terminal lent to child programs and always given back.
#include "terminal/terminal_bridge.h"

#include <langinfo.h>
#include <linux/tiocl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <ncursesw/curses.h>

#include "common/bounded_text.h"
#include "common/write_all.h"
#include "platform/console_services.h"
#include "terminal/terminal_draw.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_signals.h"

namespace {

bool started = false;         // the terminal library runs
bool program_has_it = false;  // and the terminal is in the program's mode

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
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
}

// The screen's rows for a terminal of the given rows: as many as it has,
// within what the program lays out.
int screen_rows_for(int rows) {
    if (rows < min_screen_rows) return min_screen_rows;
    return rows > max_screen_rows ? max_screen_rows : rows;
}

// The text screen takes on the new rows at its next clear, when the program
// lays the screen out anew.
void take_new_size() {
    resized = 0;
    int columns = 0, rows = 0;
    if (terminal_size(columns, rows)) {
        resize_term(rows, columns);
        machine.terminal_rows = screen_rows_for(rows);
    }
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
// left it: a cleared screen, or a message such as the shell escape's. For a
// side command the terminal's normal screen is not cleared: it keeps what
// the user had there, as other full-screen programs leave it for a command
// of theirs, and the text the program's screen holds up to the cursor
// follows it there, so the child's output comes after it (a cleared screen
// adds nothing). The program that replaces this one (the rebooter) gets the
// whole screen as left, on a cleared normal screen.
void carry_screen_over(bool replacing) {
    const TextScreen& screen = machine.screen;
    std::string text = replacing ? "\x1b[H\x1b[2J" : "";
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
    if (!replacing && text.find_first_not_of(" \r\n") == std::string::npos) return;
    if (write(STDOUT_FILENO, text.data(), text.size()) < 0) {
        // the child gets the terminal all the same
    }
}

KeyDecoder decoder;
std::int64_t held_since_ms = 0;  // when the decoder began to hold an unfinished sequence

// How long an ESC waits for the rest of a sequence (ESCDELAY, as for other
// full-screen programs).
int escape_delay_ms() {
    static const int delay = [] {
        const char* text = std::getenv("ESCDELAY");
        const int value = text != nullptr ? std::atoi(text) : 0;
        return value > 0 && value < 10'000 ? value : 25;
    }();
    return delay;
}

// Keys decoded but not queued yet: a read never takes more bytes than the
// queue has room for, but a sequence held from an earlier read may give a
// key more. They go first when the queue has room again.
std::vector<KeyEvent> decoded_keys;

// Queues the decoded keys while the queue has room; true when one went in.
bool queue_decoded_keys() {
    std::size_t queued = 0;
    while (queued < decoded_keys.size() && key_room() > 0) push_key(decoded_keys[queued++]);
    decoded_keys.erase(decoded_keys.begin(), decoded_keys.begin() + static_cast<std::ptrdiff_t>(queued));
    return queued > 0;
}

// The terminal is read only while the keyboard queue has room: a burst of
// keys larger than the queue waits in the terminal, none is lost.
bool room_for_keys() { return decoded_keys.empty() && key_room() > 0; }

// Bytes the terminal holds that have not been read yet.
bool terminal_has_bytes() {
    int waiting = 0;
    return ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0;
}

// Reads what waits on the terminal, no more bytes than keys fit the queue,
// and queues its keys.
void read_terminal_keys() {
    unsigned char bytes[256];
    const std::size_t room = static_cast<std::size_t>(key_room());
    const ssize_t length = read(STDIN_FILENO, bytes, room < sizeof bytes ? room : sizeof bytes);
    if (length == 0) raise(SIGHUP);  // the terminal is gone
    if (length <= 0) return;
    const bool was_holding = decoder.held_length > 0;
    decode_keys(decoder, bytes, static_cast<std::size_t>(length), decoded_keys);
    queue_decoded_keys();
    if (decoder.held_length > 0 && !was_holding) held_since_ms = terminal_steady_ms();
}

// An unfinished sequence that waited out the escape delay is taken as typed;
// not while the rest may still wait in the terminal behind a full queue.
void finish_held_keys() {
    if (decoder.held_length == 0 || terminal_steady_ms() - held_since_ms < escape_delay_ms()) return;
    if (!room_for_keys() || terminal_has_bytes()) return;
    decode_keys_timed_out(decoder, decoded_keys);
    queue_decoded_keys();
}

// The longest the pump may sleep: what it was asked for, cut short when a
// held sequence or a bell falls due before.
int sleep_limit_ms(int wait_ms) {
    int limit = wait_ms;
    auto cut = [&](std::int64_t ms) {
        const int due = ms < 0 ? 0 : static_cast<int>(ms);
        if (limit < 0 || due < limit) limit = due;
    };
    if (decoder.held_length > 0 && room_for_keys()) cut(held_since_ms + escape_delay_ms() - terminal_steady_ms());
    const std::int64_t bell = terminal_draw_bell_due_ms();
    if (bell >= 0) cut(bell - terminal_steady_ms());
    return limit;
}

// Sleeps until input (when keys are read), a resize or the time limit
// (< 0: no limit); true when there is input to read. A resize that comes
// just before the sleep still ends it: SIGWINCH stays blocked from the check
// until the sleep lets it in. A terminal that hangs up ends the sleep too,
// whether keys are read or not.
bool wait_for_input(int limit_ms, bool read_keys) {
    sigset_t winch, before;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    sigprocmask(SIG_BLOCK, &winch, &before);
    bool input = false;
    if (!resized) {
        pollfd terminal{STDIN_FILENO, static_cast<short>(read_keys ? POLLIN : 0), 0};
        timespec limit{limit_ms / 1000, static_cast<long>(limit_ms % 1000) * 1'000'000L};
        const int ready = ppoll(&terminal, 1, limit_ms < 0 ? nullptr : &limit, &before);
        if (ready > 0 && (terminal.revents & (POLLHUP | POLLERR | POLLNVAL))) raise(SIGHUP);  // the terminal is gone
        input = ready > 0 && (terminal.revents & POLLIN) != 0;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return input;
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
    typeahead(-1);  // keys are read by the bridge, not the library: a waiting key must not cut a refresh short
    machine.screen.rows = machine.terminal_rows = screen_rows_for(LINES);
    machine.idle_poll_ms = 0;  // an idle poll sleeps until a key or the clock's next second
    terminal_draw_begin();
    return true;
}

void terminal_attach_hooks() {
    machine.hooks.pump = terminal_pump;
    machine.hooks.output_tick = terminal_output_tick;
    machine.hooks.hand_over_terminal = terminal_hand_over;
    machine.hooks.take_back_terminal = terminal_take_back;
    machine.hooks.replace = terminal_replace;
    machine.hooks.suspend = terminal_suspend;
    machine.hooks.end = terminal_end;
}

// The terminal is brought up to date; keys decoded earlier go to the queue
// first; otherwise the pump sleeps in the kernel until a key, a resize or
// the end of the wait.
void terminal_pump(int wait_ms) {
    if (!program_has_it) return;
    bring_terminal_up_to_date();
    if (!queue_decoded_keys()) {
        const bool read_keys = room_for_keys();
        if (wait_for_input(sleep_limit_ms(wait_ms), read_keys) && read_keys) read_terminal_keys();
    }
    finish_held_keys();
    if (resized) bring_terminal_up_to_date();
}

// A long run of output without waits still reaches the terminal once a
// frame. The clock is read every 64 bytes only: a screenful of output (the
// alarm's, each frame) then costs a few dozen clock reads, not thousands.
void terminal_output_tick() {
    static unsigned bytes = 0;
    if (!program_has_it || ++bytes % 64 != 0) return;
    if (terminal_steady_ms() - terminal_draw_last_ms() >= display_frame_ms) bring_terminal_up_to_date();
}

namespace {

void hand_over(bool replacing) {
    if (!program_has_it) return;
    bring_terminal_up_to_date();
    give_terminal_away();
    carry_screen_over(replacing);
}

}  // namespace

void terminal_hand_over() { hand_over(false); }

void terminal_take_back() {
    if (!started || program_has_it) return;
    reset_prog_mode();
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
    hand_over(true);
    execv(host_program.c_str(), argv.data());
    const int exec_error = errno;  // for the caller's message, past the terminal's calls
    if (had_it) terminal_take_back();
    errno = exec_error;
}

// Stops the program as the shell's job control does with Ctrl-Z, with the
// terminal given back meanwhile; `fg` continues it and the screen is drawn
// anew. Without job control (an orphaned process group) the stop is ignored
// and the program goes on at once.
void terminal_suspend() {
    if (!program_has_it) return;
    bring_terminal_up_to_date();
    give_terminal_away();
    struct sigaction stop {
    }, before{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &before);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &before, nullptr);
    terminal_take_back();
}

void terminal_end(const ProgramEnd& end) {
    give_terminal_away();
    const std::string text = terminal_text_utf8(machine.standard_error_record) + machine.host_notes;
    write_all(STDERR_FILENO, text.data(), text.size());  // a failure cannot be told on the way out
    std::exit(end.status);
}
