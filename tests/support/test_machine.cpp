/*
 * Runs the program against a scenario and reports what it did. run_scenario lays out a temporary
 * directory per drive, forks a child that runs vemro_main under the scripted hooks, and reads the
 * result back through a pipe. Scenario and result travel as plain sequences of numbers and texts
 * without field names, so each writing function and its reader must keep the same order.
 * InProcessMachine uses the same hooks inside the test's own process instead, and therefore resets
 * the global machine and program records first.
 */
#include "support/test_machine.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bootswitch/switch_journal.h"
#include "common/shift_jis.h"
#include "control/main_driver.h"
#include "control/program_state.h"
#include "menu/menu_frame.h"
#include "menu/menu_loop.h"
#include "scheduler/calendar.h"
#include "scheduler/schedule_files.h"
#include "support/script_player.h"

namespace keys {
std::uint16_t ch(char c) { return static_cast<unsigned char>(c); }
// The character byte stays 0, as these keys have no character: f(3) is 0x6400.
std::uint16_t f(int n) { return static_cast<std::uint16_t>((0x62 + n - 1) << 8); }
const std::uint16_t ins = 0x38 << 8, help = 0x3F << 8;
const std::uint16_t up = 0x3A << 8 | 0x0B, down = 0x3D << 8 | 0x0A;
const std::uint16_t left = 0x3B << 8 | 0x08, right = 0x3C << 8 | 0x0C;
const std::uint16_t enter = 0x1C << 8 | 13, escape = 27, tab = 0x0F << 8 | 9, backspace = 0x0E << 8 | 8;
}  // namespace keys

ScriptStep press(std::uint16_t value) { return ScriptStep{ScriptStep::key, value, false, 0, {}}; }
ScriptStep press(char c) { return press(keys::ch(c)); }
ScriptStep press_shifted(char c) { return ScriptStep{ScriptStep::key, keys::ch(c), true, 0, {}}; }
ScriptStep wait_ms(std::int64_t ms) { return ScriptStep{ScriptStep::wait, 0, false, ms, {}}; }
ScriptStep snap(const std::string& name) { return ScriptStep{ScriptStep::snapshot, 0, false, 0, name}; }
ScriptStep measure(const std::string& name) { return ScriptStep{ScriptStep::measure, 0, false, 0, name}; }
ScriptStep resize_terminal(int rows) {
    return ScriptStep{ScriptStep::resize, static_cast<std::uint16_t>(rows), false, 0, {}};
}
std::vector<ScriptStep> type_text(const std::string& text) {
    std::vector<ScriptStep> steps;
    for (char c : text) steps.push_back(press(c));
    return steps;
}

// ---- text conversion ----

namespace {

// Converts through a small buffer, as often as needed to use up the input. Input that cannot be
// converted does not stop the run but shows up as question marks in the result.
std::string convert(const std::string& in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    std::string out;
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char buffer[256];
    while (left > 0) {
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        // E2BIG just means the buffer is full: what it holds is appended and the loop goes on from
        // where src now points. Other errors leave src at the offending byte.
        if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            out.push_back('?');  // a byte the other side has no character for
            // Skips one byte, not one character, so a rejected UTF-8 character of three bytes
            // comes out as three question marks.
            ++src;
            --left;
            continue;
        }
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string sjis(const std::string& utf8_text) { return convert(utf8_text, "CP932", "UTF-8"); }
// Takes u8 literals, which since C++20 are char8_t and do not convert to std::string by
// themselves.
std::string sjis(const char8_t* utf8_text) { return sjis(std::string(reinterpret_cast<const char*>(utf8_text))); }
std::string utf8(const std::string& shift_jis) { return convert(shift_jis, "UTF-8", "CP932"); }
// Expects bare line feeds: a text that already has "\r\n" would get a second '\r'.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// ---- screen shots ----

namespace {

// Writes the Shift-JIS bytes of one cell. A range that starts on the right half of a wide
// character loses that character, and one that ends on the left half still gets both of its bytes.
void append_cell(std::string& out, const Cell& cell) {
    if (cell.kind == CellKind::wide_right) return;
    if (cell.code > 0xFF) out.push_back(static_cast<char>(cell.code >> 8));
    out.push_back(static_cast<char>(cell.code & 0xFF));
}

}  // namespace

std::string ScreenShot::text(int column, int row, int width) const {
    std::string out;
    if (row < 1 || row > rows) return out;
    // Columns left of the screen are passed over but still use up width: text(0, 1, 3) gives cells
    // 1 and 2.
    for (int c = column; c < column + width && c <= screen_columns; ++c)
        if (c >= 1) append_cell(out, cells[static_cast<std::size_t>((row - 1) * screen_columns + c - 1)]);
    return out;
}

std::string ScreenShot::row(int r) const { return text(1, r, screen_columns); }

// The 0 for a place off the screen looks the same as a cell whose attribute is 0.
std::uint16_t ScreenShot::attribute_at(int column, int row) const {
    if (row < 1 || row > rows || column < 1 || column > screen_columns) return 0;
    return cells[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)].attribute;
}

std::string ScreenShot::dump() const {
    std::string out;
    for (int r = 1; r <= rows; ++r) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d|", r);
        out += label + utf8(row(r)) + "|\n";
    }
    return out;
}

// ---- drive trees ----

namespace {

// Makes each parent before its child: "/tmp/x/a" creates "/tmp", "/tmp/x" and "/tmp/x/a" in turn.
// Failures are ignored because most often the directory is simply there already; a real one shows
// when a file is written.
void make_directories(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
}

// "A:\DIR\FILE" to its drive letter and the relative host path "DIR/FILE".
bool split_dos_path(const std::string& dos_path, char& drive, std::string& rest) {
    // The drive letter is required but the backslash after it is not: "A:FILE" and "A:\FILE" both
    // give drive 'A' and "FILE".
    if (dos_path.size() < 2 || dos_path[1] != ':') return false;
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dos_path[0])));
    rest.clear();
    for (const char* p = dos_path.c_str() + 2; *p != '\0';) {
        const char* next = next_character(p);
        if (*p == '\\' || *p == '/') {
            // A separator before the first name is dropped, which keeps the result relative so
            // that it can be joined to a drive's directory.
            if (!rest.empty()) rest.push_back('/');
        } else {
            rest.append(p, next);  // a double-byte character whole, its second byte maybe 0x5C
        }
        p = next;
    }
    return true;
}

// Each drive is a directory under root named by its lower-case letter, so 'C' lives in root +
// "/c".
std::string drive_directory(const std::string& root, char drive) {
    return root + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
}

// Finds an existing name case-insensitively, component by component.
std::string resolve_case_insensitively(const std::string& base, const std::string& rest) {
    std::string path = base;
    std::stringstream parts(rest);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        // A name with no match stays as given, so a missing file still gets a usable path that
        // simply does not exist.
        std::string found = part;
        if (DIR* dir = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(dir)) {
                if (::strcasecmp(e->d_name, part.c_str()) == 0) {
                    found = e->d_name;
                    // An exact match wins at once. Without one the loop runs on, and the last name
                    // that differs only in case is taken.
                    if (found == part) break;
                }
            }
            ::closedir(dir);
        }
        path += "/" + found;
    }
    return path;
}

// A file that cannot be opened reads as empty. Reading to the end of the stream, not by size, also
// suits files in /proc, which report a size of 0.
std::string read_host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_host_file(const std::string& path, const std::string& bytes) {
    make_directories(path.substr(0, path.rfind('/')));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Empties a directory before removing it, as rmdir refuses one with entries. lstat does not follow
// symbolic links, so a link to a directory is unlinked and its target stays untouched.
void remove_tree(const std::string& path) {
    if (DIR* dir = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = path + "/" + name;
            struct stat st;
            if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) remove_tree(child);
            else ::unlink(child.c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(path.c_str());
}

std::string make_temporary_root() {
    // Has to be a writable array, since mkdtemp replaces the X characters in place.
    char name[] = "/tmp/vemro-test.XXXXXX";
    if (!::mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
    return name;
}

// ---- the result pipe ----

struct Writer {
    std::string bytes;
    // Eight bytes in the host's own byte order, which will do because writer and reader run on the
    // same machine.
    void number(std::int64_t v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void text(const std::string& s) {
        // The length comes first, so a text may hold zero bytes or line feeds.
        number(static_cast<std::int64_t>(s.size()));
        bytes += s;
    }
    void shot(const ScreenShot& s) {
        number(s.rows);
        number(s.cursor_column);
        number(s.cursor_row);
        number(s.cursor_visible);
        number(s.function_key_line_shown);
        number(s.attribute);
        // The cell count is not sent: the reader works it out as rows * screen_columns, so the
        // shot must hold exactly that many cells. With 25 rows that is 2000 cells of 3 numbers
        // each, and with the 6 numbers before them 48,048 bytes.
        for (const Cell& c : s.cells) {
            number(c.code);
            number(c.attribute);
            number(static_cast<int>(c.kind));
        }
    }
};

// Takes values off the front of bytes in the order Writer put them there. It holds a reference, so
// the string must outlive the reader.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
    std::int64_t number() {
        std::int64_t v = 0;
        // Throws when the child stopped in the middle of its output, instead of reading beyond the
        // end.
        if (at + sizeof v > bytes.size()) throw std::runtime_error("short result from the run");
        std::memcpy(&v, bytes.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }
    std::string text() {
        const auto n = static_cast<std::size_t>(number());
        if (at + n > bytes.size()) throw std::runtime_error("short result from the run");
        std::string s = bytes.substr(at, n);
        at += n;
        return s;
    }
    ScreenShot shot() {
        ScreenShot s;
        s.rows = static_cast<int>(number());
        s.cursor_column = static_cast<int>(number());
        s.cursor_row = static_cast<int>(number());
        s.cursor_visible = number() != 0;
        s.function_key_line_shown = number() != 0;
        s.attribute = static_cast<std::uint16_t>(number());
        s.cells.resize(static_cast<std::size_t>(s.rows) * screen_columns);
        for (Cell& c : s.cells) {
            c.code = static_cast<std::uint16_t>(number());
            c.attribute = static_cast<std::uint16_t>(number());
            c.kind = static_cast<CellKind>(number());
        }
        return s;
    }
};

// A pipe may take fewer bytes than offered, so this goes on from what was written. An error other
// than an interrupted call ends it silently, and the reader then finds the result short or empty.
void write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Ends at end of file, which a pipe reports once the last open copy of its write end is closed.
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

// ---- what the process holds ----

long status_kb(const std::string& status, const char* field) {
    // The number is read from behind the field name: atol skips the blanks and stops at the unit,
    // so "VmRSS:   1234 kB" gives 1234.
    const std::size_t at = status.find(field);
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + std::strlen(field));
}

// Heap bytes in use by the program: what the test machine keeps for the
// result (snapshots, measures) is taken off.
long heap_in_use() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(::mallinfo2().uordblks);
#else
    // 0 stands for no reading; current_usage then leaves heap_bytes at its initial value.
    return 0;
#endif
}

long kept_for_result = 0;

// Runs keep and books the heap growth it causes as the test's own. If the heap goes from 50,000 to
// 62,000 bytes, 12,000 are added, and a later reading of 90,000 is reported as 78,000.
template <typename Keep> void keep_for_result(Keep keep) {
    const long before = heap_in_use();
    keep();
    kept_for_result += heap_in_use() - before;
}

Usage current_usage() {
    Usage usage;
    // First, before this function's own reading allocates anything.
    if (const long heap = heap_in_use()) usage.heap_bytes = heap - kept_for_result;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.') ++usage.open_files;
        ::closedir(dir);
        --usage.open_files;  // the directory's own descriptor
    }
    const std::string status = read_host_file("/proc/self/status");
    usage.rss_kb = status_kb(status, "VmRSS:");
    usage.peak_rss_kb = status_kb(status, "VmHWM:");
    return usage;
}

void write_usage(Writer& out, const Usage& usage) {
    out.number(usage.open_files);
    out.number(usage.rss_kb);
    out.number(usage.peak_rss_kb);
    out.number(usage.heap_bytes);
}

Usage read_usage(Reader& in) {
    Usage usage;
    usage.open_files = static_cast<int>(in.number());
    usage.rss_kb = static_cast<long>(in.number());
    usage.peak_rss_kb = static_cast<long>(in.number());
    usage.heap_bytes = static_cast<long>(in.number());
    return usage;
}

// Grows in the child while the program runs, through trace_file_operation, and is sent with the
// result.
std::vector<std::string> file_trace;

void trace_file_operation(const char* operation, const char* path) {
    file_trace.push_back(std::string(operation) + " " + (path ? path : ""));
}

// Collects the listed drives and those named in file paths, in upper case and without duplicates,
// so 'a' and 'A' are one drive. run_scenario makes the directories from this list and run_child
// the drive map, so the two agree. A path without a drive is passed over here; run_scenario
// rejects it.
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

// A scenario crosses into the fresh process as bytes.
void write_scenario(Writer& out, const Scenario& s) {
    // A count goes before each list, telling read_scenario how many entries to take.
    out.number(static_cast<std::int64_t>(s.files.size()));
    for (const auto& [path, bytes] : s.files) {
        out.text(path);
        out.text(bytes);
    }
    out.text(std::string(s.drives.begin(), s.drives.end()));
    out.number(static_cast<std::int64_t>(s.args.size()));
    for (const std::string& a : s.args) out.text(a);
    out.text(s.program_path);
    for (int v : {s.start.year, s.start.month, s.start.day, s.start.weekday, s.start.hour, s.start.minute,
                  s.start.second, s.start.hundredths})
        out.number(v);
    out.number(static_cast<std::int64_t>(s.script.size()));
    for (const ScriptStep& step : s.script) {
        out.number(step.kind);
        out.number(step.value);
        out.number(step.shift_held);
        out.number(step.ms);
        out.text(step.name);
    }
    out.number(s.rows);
    out.number(s.shift_at_start);
    out.number(s.run_commands);
    out.number(static_cast<std::int64_t>(s.environment.size()));
    for (const auto& [name, value] : s.environment) {
        out.text(name);
        out.text(value);
    }
    out.number(s.poll_ms);
    out.number(s.time_budget_ms);
    out.number(s.output_budget);
    out.number(s.faults.fail_at);
    out.number(s.faults.operations);
    out.number(s.faults.write_limit);
    out.text(std::string(s.read_only_drives.begin(), s.read_only_drives.end()));
    out.number(s.trace_file_operations);
}

Scenario read_scenario(Reader& in) {
    Scenario s;
    for (std::int64_t n = in.number(); n > 0; --n) {
        std::string path = in.text();
        s.files[path] = in.text();
    }
    const std::string drives = in.text();
    s.drives.assign(drives.begin(), drives.end());
    for (std::int64_t n = in.number(); n > 0; --n) s.args.push_back(in.text());
    s.program_path = in.text();
    // The same order as the list of values in write_scenario; swapping two of them in one place
    // would mix up the date without an error.
    for (int* v : {&s.start.year, &s.start.month, &s.start.day, &s.start.weekday, &s.start.hour, &s.start.minute,
                   &s.start.second, &s.start.hundredths})
        *v = static_cast<int>(in.number());
    for (std::int64_t n = in.number(); n > 0; --n) {
        ScriptStep step;
        step.kind = static_cast<ScriptStep::Kind>(in.number());
        step.value = static_cast<std::uint16_t>(in.number());
        step.shift_held = in.number() != 0;
        step.ms = in.number();
        step.name = in.text();
        s.script.push_back(step);
    }
    s.rows = static_cast<int>(in.number());
    s.shift_at_start = in.number() != 0;
    s.run_commands = in.number() != 0;
    for (std::int64_t n = in.number(); n > 0; --n) {
        std::string name = in.text();
        s.environment[name] = in.text();
    }
    s.poll_ms = in.number();
    s.time_budget_ms = in.number();
    s.output_budget = in.number();
    s.faults.fail_at = static_cast<long>(in.number());
    s.faults.operations = static_cast<long>(in.number());
    s.faults.write_limit = static_cast<long>(in.number());
    const std::string read_only = in.text();
    s.read_only_drives.assign(read_only.begin(), read_only.end());
    s.trace_file_operations = in.number() != 0;
    return s;
}

// A new field of Scenario must also cross into the fresh process above.
static_assert(sizeof(Scenario) == 328, "add the new Scenario field to write_scenario and read_scenario");

// Set by a test main that runs scenario children in a fresh process.
bool fresh_process_children = false;
// run_scenario passes this as the first argument, and run_scenario_child_if_requested recognises
// the child by it.
constexpr const char* child_flag = "--vemro-scenario-child";

// The forked child: runs the program and writes what it saw to fd.
[[noreturn]] void run_child(const Scenario& scenario, const std::string& root, int fd) {
    ::alarm(120);  // a run that hangs in real time is cut; the parent reports the signal
    // The standard streams are turned away from the test's own, so the program cannot take the
    // test's input or mix its output into the report. The log lies beside the drive directories
    // and goes with the tree; the result has its own descriptor.
    const int null_in = ::open("/dev/null", O_RDONLY);
    const int log = ::open((root + "/child-output.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (null_in >= 0) ::dup2(null_in, 0);
    if (log >= 0) {
        ::dup2(log, 1);
        ::dup2(log, 2);
    }

    std::string map;
    for (char d : drives_of(scenario)) {
        if (!map.empty()) map += ",";
        // For drives A and C this gives "A=ROOT/a,C=ROOT/c", with the temporary root in place of
        // ROOT.
        map += std::string(1, d) + "=" + drive_directory(root, d);
    }
    ::setenv("VEMRO_DRIVES", map.c_str(), 1);
    ::unsetenv("VEMRO_SHIFT");
    // Cleared when the scenario gives no path, so that a value from the tester's environment does
    // not reach the run.
    if (!scenario.program_path.empty()) ::setenv("VEMRO_PROGRAM", scenario.program_path.c_str(), 1);
    else ::unsetenv("VEMRO_PROGRAM");
    // Set last, so a scenario can replace even the variables set above.
    for (const auto& [name, value] : scenario.environment) ::setenv(name.c_str(), value.c_str(), 1);

    Writer out;
    std::map<std::string, ScreenShot> snapshots;
    std::map<std::string, Usage> usage;
    // This value stands if vemro_main returns without a ProgramEnd being thrown.
    ProgramEnd end{EndKind::stalled, -1, {}, {}};
    std::string error;
    if (!machine_start_from_environment(error)) {
        // A machine that did not start is reported as an exit with status -2, with the reason in
        // the program field; the result is still sent in full.
        end = ProgramEnd{EndKind::exit, -2, "drive map: " + error, {}};
    } else {
        machine.screen.rows = scenario.rows;
        screen_clear(machine.screen);
        machine.shift_now = scenario.shift_at_start;
        machine.run_commands = scenario.run_commands;
        machine.idle_poll_ms = static_cast<int>(scenario.poll_ms);
        machine.faults = scenario.faults;
        if (scenario.trace_file_operations) machine.faults.observe = trace_file_operation;
        // The letter gives the slot: 'c' is raised to 'C', which is index 2.
        for (char d : scenario.read_only_drives)
            machine.drives.read_only[std::toupper(static_cast<unsigned char>(d)) - 'A'] = true;
        // Has to come before the script and the callbacks are set, because it clears them.
        attach_test_hooks(scenario.start, scenario.time_budget_ms, scenario.output_budget);
        script_player.steps = scenario.script;
        script_player.on_snapshot = [&](const std::string& name) {
            keep_for_result([&] { snapshots[name] = take_screen_shot(); });
        };
        script_player.on_measure = [&](const std::string& name) {
            // Makes the map entry first, inside keep_for_result, so its memory is already booked
            // as the test's own when current_usage reads the heap. Storing the figures afterwards
            // allocates nothing. A name used twice keeps the later figures.
            keep_for_result([&] { usage[name]; });
            usage[name] = current_usage();
        };

        std::vector<std::string> words{machine.program_path};
        for (const std::string& a : scenario.args) words.push_back(a);
        std::vector<char*> argv;
        // Points into the strings of words, so words must be complete by now: adding another could
        // move them. The closing null pointer is not part of the count given to vemro_main.
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        try {
            vemro_main(static_cast<int>(words.size()), argv.data());
        } catch (const ProgramEnd& e) {
            end = e;
        }
    }

    // From here on the order is the one in which run_scenario reads the result; a value added here
    // needs its counterpart there at the same place.
    out.number(static_cast<int>(end.how));
    out.number(end.status);
    out.text(end.program);
    out.number(static_cast<std::int64_t>(end.args.size()));
    for (const std::string& a : end.args) out.text(a);
    out.shot(take_screen_shot());
    out.number(static_cast<std::int64_t>(snapshots.size()));
    for (const auto& [name, shot] : snapshots) {
        out.text(name);
        out.shot(shot);
    }
    out.text(machine.standard_error_record);
    out.text(machine.host_notes);
    out.number(static_cast<std::int64_t>(machine.ran.size()));
    for (const std::string& r : machine.ran) out.text(r);
    out.number(static_cast<std::int64_t>(machine.screen.bells));
    out.number(static_cast<std::int64_t>(machine.clicks));
    out.number(script_player.now_ms - script_player.start_ms);
    out.number(machine.faults.operations);
    // Taken before the trace and the usage records go into out, so the growth of out for these is
    // not counted.
    const Usage at_end = current_usage();
    out.number(static_cast<std::int64_t>(file_trace.size()));
    for (const std::string& t : file_trace) out.text(t);
    out.number(static_cast<std::int64_t>(usage.size()));
    for (const auto& [name, u] : usage) {
        out.text(name);
        write_usage(out, u);
    }
    write_usage(out, at_end);
    // Sent in one go at the very end, so a run that is killed earlier leaves the pipe empty. The
    // _exit after it runs no exit handlers or static destructors, which a forked child would
    // otherwise repeat for the test process.
    write_all(fd, out.bytes);
    ::_exit(0);
}

}  // namespace

// For a test main to call before its tests. A return of -1 means this is an ordinary test run, and
// from then on run_scenario starts its children as fresh processes. In such a child the arguments
// are the program name, the flag, the root and the number of the pipe descriptor; it runs the
// scenario and does not come back.
int run_scenario_child_if_requested(int argc, char** argv) {
    fresh_process_children = true;
    if (argc != 4 || std::strcmp(argv[1], child_flag) != 0) return -1;
    const std::string root = argv[2];
    const std::string bytes = read_host_file(root + "/scenario.bin");
    ::unlink((root + "/scenario.bin").c_str());
    Reader in{bytes};
    const Scenario scenario = read_scenario(in);
    run_child(scenario, root, std::atoi(argv[3]));
}

TemporaryTree::~TemporaryTree() {
    // The variable's presence is enough to keep the files, even with an empty value.
    if (!std::getenv("VEMRO_KEEP_TEST_FILES")) remove_tree(path);
}

RunResult run_scenario(const Scenario& scenario) {
    RunResult result;
    result.root = make_temporary_root();
    // Copies of the result share the tree, so the files can be read until the last copy is gone,
    // and they are cleaned up even when an exception leaves this function.
    result.tree = std::make_shared<TemporaryTree>(result.root);
    for (char d : drives_of(scenario)) make_directories(drive_directory(result.root, d));
    for (const auto& [path, bytes] : scenario.files) {
        char d;
        std::string rest;
        if (!split_dos_path(path, d, rest)) throw std::runtime_error("not an MS-DOS path: " + path);
        write_host_file(drive_directory(result.root, d) + "/" + rest, bytes);
    }

    // Must be written before the fork, since the child reads it as soon as it starts. It lies in
    // the root, outside the drive directories, where the program does not find it on a drive.
    if (fresh_process_children) {
        Writer out;
        write_scenario(out, scenario);
        write_host_file(result.root + "/scenario.bin", out.bytes);
    }
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // Output still in the buffers would be copied by fork and could then be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(fds[0]);
        if (fresh_process_children) {
            // A fresh image of the test binary: no program state left over
            // from tests that ran in this process before.
            const std::string fd = std::to_string(fds[1]);
            // A descriptor from pipe stays open across execv, so the number passed as text still
            // names the write end in the new image.
            char* argv[] = {const_cast<char*>("vemro-scenario"), const_cast<char*>(child_flag),
                            result.root.data(), const_cast<char*>(fd.c_str()), nullptr};
            ::execv("/proc/self/exe", argv);
            ::_exit(127);
        }
        run_child(scenario, result.root, fds[1]);
    }
    ::close(fds[1]);
    // The parent's own write end is closed by now, or end of file would not come. Reading goes
    // before waitpid because a pipe holds a limited amount: two shots of 25 rows take 96,096
    // bytes, and a child blocked in write would not exit while the parent waits for it.
    const std::string bytes = read_all(fds[0]);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // No bytes at all also counts as a crash, for instance when execv failed; signal is then 0.
    // The other fields keep their initial values.
    if (WIFSIGNALED(status) || bytes.empty()) {
        result.crashed = true;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return result;
    }

    Reader in{bytes};
    result.end.how = static_cast<EndKind>(in.number());
    result.end.status = static_cast<int>(in.number());
    result.end.program = in.text();
    for (std::int64_t n = in.number(); n > 0; --n) result.end.args.push_back(in.text());
    result.screen = in.shot();
    for (std::int64_t n = in.number(); n > 0; --n) {
        std::string name = in.text();
        result.snapshots[name] = in.shot();
    }
    result.standard_error = in.text();
    result.host_notes = in.text();
    for (std::int64_t n = in.number(); n > 0; --n) result.ran.push_back(in.text());
    result.bells = static_cast<std::uint64_t>(in.number());
    result.clicks = static_cast<std::uint64_t>(in.number());
    result.elapsed_ms = in.number();
    result.file_operations = static_cast<long>(in.number());
    for (std::int64_t n = in.number(); n > 0; --n) result.file_trace.push_back(in.text());
    for (std::int64_t n = in.number(); n > 0; --n) {
        std::string name = in.text();
        result.usage[name] = read_usage(in);
    }
    result.usage_at_end = read_usage(in);
    return result;
}

// Gives the host path whether or not the file exists, with names matched regardless of case.
// Without a drive letter the result is empty.
std::string RunResult::host_path(const std::string& dos_path) const {
    char d;
    std::string rest;
    if (!split_dos_path(dos_path, d, rest)) return {};
    return resolve_case_insensitively(drive_directory(root, d), rest);
}

bool RunResult::exists(const std::string& dos_path) const {
    struct stat st;
    // Directories do not count, and the empty path of an invalid name makes stat fail.
    return ::stat(host_path(dos_path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A missing file and an empty one both give an empty string; exists tells them apart.
std::string RunResult::file(const std::string& dos_path) const {
    return exists(dos_path) ? read_host_file(host_path(dos_path)) : std::string{};
}

// ---- in-process machine ----

namespace {
// There is one for the whole process, just as there is one machine, so two in-process machines
// must not be alive at the same time.
std::string saved_directory;
}

// Puts the program's global records back to their initial values, so that one test does not see
// what an earlier one left. A new global record of the program needs its line here too.
void reset_program_records() {
    settings = Settings{};
    systems = SystemTable{};
    paths = FilePaths{};
    run_state = RunState{};
    menu_state = MenuState{};
    clock_state = ClockState{};
    holiday_table = HolidayTable{};
    day_marks = DayMarks{};
    calendar_state = CalendarState{};
    switch_journal = SwitchJournal{};
}

InProcessMachine::InProcessMachine(int rows, DosDateTime start) {
    root = make_temporary_root();
    tree = std::make_shared<TemporaryTree>(root);
    make_directories(root + "/a");
    char cwd[4096];
    saved_directory = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    // Clears the whole machine, so the settings below have to follow it.
    machine = Machine{};
    reset_program_records();
    machine.screen.rows = rows;
    screen_clear(machine.screen);
    // Slot 0 is drive A. It is the current drive, and the chdir below makes its directory the
    // working directory of the process as well.
    machine.drives.root[0] = root + "/a";
    machine.drives.current = 0;
    machine.program_path = "A:\\VEMRO.EXE";
    if (::chdir((root + "/a").c_str()) != 0) throw std::runtime_error("chdir failed");
    // Allows a virtual day, 86,400,000 ms, and four million output ticks before the run is ended.
    attach_test_hooks(start, 24LL * 3600 * 1000, 4'000'000);
}

// Leaves the temporary directory before the members are destroyed, since tree may then delete it.
InProcessMachine::~InProcessMachine() {
    // Back where the test started; a directory that has gone leaves us here.
    [[maybe_unused]] const int back = ::chdir(saved_directory.c_str());
    // Takes the script player off the machine, so later tests do not run on this one's clock and
    // budgets.
    machine.hooks = Hooks{};
}

void InProcessMachine::keys(const std::vector<ScriptStep>& script) {
    // Adds to the steps still waiting, and the timeline runs on: once an earlier script is used up
    // and its last wait is over, the new steps are due at once.
    for (const ScriptStep& s : script) script_player.steps.push_back(s);
}

ScreenShot InProcessMachine::screen() const { return take_screen_shot(); }

std::string InProcessMachine::write_file(const std::string& dos_path, const std::string& bytes) {
    char d;
    std::string rest;
    if (!split_dos_path(dos_path, d, rest)) throw std::runtime_error("not an MS-DOS path: " + dos_path);
    const std::string dir = drive_directory(root, d);
    // Drive A is set up by the constructor; another drive appears on the machine with the first
    // file written to it. The letter is already in upper case here, so 'C' gives slot 2.
    if (d != 'A') {
        make_directories(dir);
        machine.drives.root[d - 'A'] = dir;
    }
    // The name keeps the case it was given, with no search for an existing file that differs only
    // in case.
    write_host_file(dir + "/" + rest, bytes);
    return dir + "/" + rest;
}

std::string InProcessMachine::read_file(const std::string& dos_path) const {
    char d;
    std::string rest;
    if (!split_dos_path(dos_path, d, rest)) return {};
    // Looks the name up regardless of case, so a file is found however the program spelled it. A
    // missing file reads as empty.
    return read_host_file(resolve_case_insensitively(drive_directory(root, d), rest));
}
