// --dry-run X: the real switch of configuration X on the overlay, so that
// the drives stay as they are; shows what it wrote, or with --out writes the
// exact files into a host directory.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "access/selection_log.h"
#include "bootswitch/startup_files.h"
#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "host/host_options.h"
#include "host/host_session.h"
#include "platform/dos_files.h"
#include "platform/drive_overlay.h"
#include "state/program_state.h"

namespace {

// Runs the real switch routine, then reads its files back from the drive overlay and either prints
// them or copies them to a host directory. host_dry_run drives it: it reads the options and
// definitions, refuses a slot that cannot be chosen, sets the boot drive, and then calls
// write_startup_files. The boot drive must come first, because the root paths are built from
// run_state.boot_drive_text. Each result travels as a Written, a copy that later steps do not
// alter. The log line is made last, and only for the printed form.
struct Written {
    const char* title;
    std::string dos_path;
    std::string bytes;
    bool exists = false;
};

// Needs run_state.boot_drive_text already set: with "A:" in it, "CONFIG.SYS" gives
// "A:\CONFIG.SYS".
std::string root_path(const char* name) { return std::string(run_state.boot_drive_text) + "\\" + name; }

Written written(const char* title, const std::string& dos_path) {
    Written file{title, dos_path, {}, false};
    // No overlay entry leaves exists false and bytes empty. An entry can also be held with exists
    // false, so show_file reports both cases as not written.
    if (const std::optional<OverlayFile> held = overlay_lookup(dos_path.c_str())) {
        file.exists = held->exists;
        file.bytes = held->bytes;
    }
    return file;
}

// Each line of the file, CR and LF shown as they stand.
void show_file(const Written& file) {
    const std::string host = host_path_of(file.dos_path.c_str());
    std::printf("\n=== %s: %s%s%s%s ===\n", file.title, utf8_text(file.dos_path).c_str(), host.empty() ? "" : " (",
                host.c_str(), host.empty() ? "" : ")");
    if (!file.exists) {
        std::printf("(not written)\n");
        return;
    }
    if (file.bytes.empty()) std::printf("(empty)\n");
    std::size_t start = 0;
    while (start < file.bytes.size()) {
        std::size_t end = file.bytes.find('\n', start);
        // end is one past the LF, so the LF stays with its line; a last line without one runs to
        // the end of the bytes. "AB\r\nC" gives "AB\r\n" and then "C".
        end = end == std::string::npos ? file.bytes.size() : end + 1;
        std::string line = utf8_text(file.bytes.substr(start, end - start), true);
        // utf8_text turns CR into a picture but leaves LF raw, so the LF is exchanged here for the
        // bytes of U+240A. The printf below then supplies the one real line break.
        if (!line.empty() && line.back() == '\n') line.replace(line.size() - 1, 1, "\xE2\x90\x8A");
        std::printf("%s\n", line.c_str());
        start = end;
    }
}

// The name after the last "\\" or ":" that is a character of its own (a
// Shift-JIS second byte can be 0x5C).
std::string base_name(const std::string& dos_path) {
    const char* cut = find_last_character(dos_path.c_str(), "\\:");
    // cut points at the separator itself, hence the + 1: "A:\CONFIG.SYS" gives "CONFIG.SYS". A
    // path without a separator is already a bare name.
    return cut ? std::string(cut + 1) : dos_path;
}

bool write_out(const std::string& dir, const Written& file) {
    const std::string target = dir + "/" + base_name(file.dos_path);
    // This goes straight to the host's file system, not through the overlay. trunc replaces a file
    // of the same name left by an earlier run.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    // Closed before the test, because buffered bytes may fail only when they are flushed. A failed
    // open leaves the stream in error too, so the one test covers open, write and close.
    out.close();
    if (!out) {
        std::fprintf(stderr, "vemro: cannot write %s\n", target.c_str());
        return false;
    }
    std::printf("wrote %s (%zu bytes)\n", target.c_str(), file.bytes.size());
    return true;
}

// The line the log gains: what the overlay holds beyond the host's file.
std::string new_log_line() {
    std::string before;
    const std::optional<OverlayFile> after = overlay_lookup(paths.log_path);
    if (!after) return "";
    // A log that cannot be read counts as empty, so all that the overlay holds is then new.
    if (!dos_read_drive_bytes(paths.log_path, before)) before.clear();
    // The log normally grows at its end: 100 bytes before and 160 after give the last 60. The size
    // test also keeps substr from throwing when the new log is the shorter one; then the whole of
    // it is returned.
    return after->bytes.size() >= before.size() ? after->bytes.substr(before.size()) : after->bytes;
}

void tell_about_choice(char letter, const SystemEntry& entry) {
    static const char* const kinds[] = {"", "the name", "the password", "name and password"};
    // The bounds keep the index inside kinds; its entry 0 is only a filler, so that kinds 1 to 3
    // index directly.
    if (entry.access_kind > 0 && entry.access_kind < 4)
        std::printf("Configuration %c is protected: a real choice asks for %s first%s.\n", letter,
                    kinds[entry.access_kind], settings.password_mode == 0 ? " (not with /P=0)" : "");
    char io_sys[16];
    format_text(io_sys, "%s\\IO.SYS", run_state.boot_drive_text);
    // Only a remark: the dry run goes on and still shows the files.
    if (!dos_file_exists(io_sys))
        std::printf("Drive %s has no IO.SYS: a real choice stops at the boot-drive check.\n",
                    run_state.boot_drive_text);
}

}  // namespace

int host_dry_run(const HostCommand& command) {
    host_session_start();
    std::int16_t slot_count = 0;
    std::string fatal;
    if (!host_read_pass(command.dos_words, slot_count, fatal)) {
        std::fprintf(stderr, "vemro: %s\n", fatal.c_str());
        return 1;
    }
    const int e = command.letter - 'A';
    SystemEntry& entry = systems.entries[e];
    // Slots count from 0: with slot_count 3, C is slot 2 and passes, D is slot 3 and is refused.
    if (e >= slot_count || entry.selectable == 0) {
        std::fprintf(stderr, "vemro: configuration %c cannot be chosen (no configuration in that slot)\n",
                     command.letter);
        return 1;
    }
    if (entry.run_command[0] != '\0') {
        std::string run = utf8_text(entry.run_command);
        while (!run.empty() && run.back() == '\n') run.pop_back();
        std::printf("Configuration %c runs \"%s\" instead of a switch; no file would be written.\n", command.letter,
                    run.c_str());
        return 0;
    }
    // boot_drive counts from 0, so 0 gives "A:". tell_about_choice and root_path below both read
    // this text.
    format_text(run_state.boot_drive_text, "%c:", 'A' + entry.boot_drive);
    tell_about_choice(command.letter, entry);

    // A fatal end inside the writer comes back as false with its message in fatal, so no
    // half-finished result is shown.
    if (!host_call([&] { write_startup_files(e); }, fatal)) {
        std::fprintf(stderr, "vemro: a real switch of %c would end with: %s\n", command.letter, fatal.c_str());
        return 1;
    }
    const Written files[] = {written("CONFIG.SYS", root_path("CONFIG.SYS")),
                             written("AUTOEXEC.BAT", root_path("AUTOEXEC.BAT")),
                             written("restart batch", paths.restart_batch_path)};

    if (!command.out_dir.empty()) {
        // EEXIST is accepted so that a directory can be used again. mkdir makes only the last part
        // of the path, so a missing parent ends here with status 1.
        if (mkdir(command.out_dir.c_str(), 0777) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "vemro: cannot make the directory %s\n", command.out_dir.c_str());
            return 1;
        }
        for (const Written& file : files)
            if (!write_out(command.out_dir, file)) return 1;
        return 0;
    }

    std::printf("Choosing %c would write (line ends shown as \xE2\x90\x8D\xE2\x90\x8A):\n", command.letter);
    for (const Written& file : files) show_file(file);
    std::printf("\nMoved aside: ");
    const char* moves[][2] = {{"AUTOEXEC.BAT", "VEMRO_A.TMP"}, {"CONFIG.SYS", "VEMRO_C.TMP"}};
    bool any = false;
    for (const auto& move : moves) {
        // A move is recognised by its result: the kept name standing in the root of the boot drive
        // after the switch.
        if (!dos_file_exists(root_path(move[1]).c_str())) continue;
        std::printf("%s%s %s -> %s", any ? ", " : "", run_state.boot_drive_text, move[0], move[1]);
        any = true;
    }
    std::printf("%s\n", any ? "" : "nothing (no previous start-up files)");

    std::string log_line;
    // log_selection runs for its effect on the log, which new_log_line then compares with the
    // earlier one. With logging off the && skips both, and log_line stays empty.
    if (settings.log_enabled == 1 && host_call([&] { log_selection(e, 0); }, fatal)) log_line = new_log_line();
    if (log_line.empty())
        std::printf("Log line: none (logging is off; option L)\n");
    else
        std::printf("Log line (%s): %s", utf8_text(paths.log_path).c_str(), utf8_text(log_line).c_str());
    return 0;
}
