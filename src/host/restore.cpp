// --restore: finishes a pending switch as its restart batch would on the
// next boot: the new AUTOEXEC.BAT and CONFIG.SYS are deleted and the .TMP
// files renamed back, by the restoring lines of that switch's own batch and
// by nothing else. The configuration's AUTOEXEC lines are not run. A switch
// is taken as VEMRO's only when AUTOEXEC.BAT is the hand-over naming the
// batch, the batch's head is VEMRO's, and its renames match the .TMP files
// that stand there. Where AUTOEXEC.BAT is not even like a hand-over (the
// user's own file beside the .TMP files of a switch cut short), each .TMP
// file gets its name back where that name is free, goes where it holds the
// live file's bytes, and is otherwise moved aside as AUTOEXEC.Vnn or
// CONFIG.Vnn: no byte is deleted. Anything else is refused, nothing changes
// and what is there is said. What a switch that was cut short left is removed
// by the switch's own rules (bootswitch/switch_leftovers.h), each file said.
// Each drive is judged and changed under its lock (platform/drive_lock.h).
// Results go to standard output; refusals and failures, with their reasons,
// to standard error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bootswitch/restart_batch_lines.h"
#include "bootswitch/switch_journal.h"
#include "bootswitch/switch_leftovers.h"
#include "control/options.h"
#include "control/program_defaults.h"
#include "host/host_options.h"
#include "host/host_session.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/drive_lock.h"
#include "platform/machine.h"
#include "state/program_state.h"

namespace {

struct Pending {
    char drive;
    std::string root;  // "A:\"
    bool autoexec_moved = false;
    bool config_moved = false;
};

std::string at_root(const Pending& p, const char* name) { return p.root + name; }

std::vector<std::string> read_lines(const std::string& dos_path, bool& opened) {
    std::vector<std::string> lines;
    DosFile* file = dos_open_read(dos_path.c_str());
    opened = file != nullptr;
    if (!file) return lines;
    char line[256];
    while (dos_read_line(file, line)) lines.emplace_back(line);
    static_cast<void>(dos_close(file));
    return lines;
}

std::string shown(const std::string& dos_path) {
    const std::string host = host_path_of(dos_path.c_str());
    return utf8_text(full_dos_path(dos_path)) + (host.empty() ? "" : " (" + host + ")");
}

// True when both files read as the same text.
bool same_text(const std::string& a, const std::string& b) {
    bool opened_a = false, opened_b = false;
    const std::vector<std::string> x = read_lines(a, opened_a), y = read_lines(b, opened_b);
    return opened_a && opened_b && x == y;
}

// The host's reason for the last failure, ": ..." ("" when it gave none).
std::string host_reason(int error) { return error != 0 ? std::string(": ") + std::strerror(error) : std::string(); }

// Why an operation on path failed: the host's reason, or the drive layer's
// own refusals, which set none.
std::string failure_reason(const std::string& path, int error) {
    std::string first, second;
    if (dos_name_clash(path.c_str(), first, second))
        return ": two host files are this one MS-DOS name: " + first + " and " + second + "; rename or remove one";
    const int drive = dos_path_drive(path.c_str());
    if (drive >= 0 && drive < 26 && machine.drives.read_only[drive]) return ": the drive is write-protected";
    return error != 0 ? host_reason(error) : ": the drive refused it";
}

void say_what_is_there(const Pending& p, const std::string& why) {
    std::fprintf(stderr, "vemro: %s: %s; nothing changed. In the root:\n", p.root.c_str(), why.c_str());
    for (const char* name : {"AUTOEXEC.BAT", "CONFIG.SYS", "VEMRO_A.TMP", "VEMRO_C.TMP"}) {
        const std::string path = at_root(p, name);
        std::fprintf(stderr, "  %-13s %s\n", name, dos_file_exists(path.c_str()) ? shown(path).c_str() : "(none)");
    }
    // A kept copy beside a live file of the same text: a switch cut short
    // before its hand-over was in place; the user's own files still boot.
    const char* pairs[][2] = {{"VEMRO_A.TMP", "AUTOEXEC.BAT"}, {"VEMRO_C.TMP", "CONFIG.SYS"}};
    for (const auto& pair : pairs)
        if (same_text(at_root(p, pair[0]), at_root(p, pair[1])))
            std::fprintf(stderr,
                         "%s%s holds the same text as %s: a copy left by a switch that was cut short; the start-up "
                         "files in place are the previous ones\n",
                         p.root.c_str(), pair[0], pair[1]);
}

// True when the file starts as the hand-over does ("ECHO OFF" and the
// erasing ECHO): VEMRO's, or made from VEMRO's; never taken for the user's.
bool starts_as_hand_over(const Pending& p) {
    bool opened = false;
    const std::vector<std::string> lines = read_lines(at_root(p, "AUTOEXEC.BAT"), opened);
    return opened && lines.size() >= 2 && lines[0] + lines[1] == hand_over_echo_off;
}

// The restart batch that the hand-over AUTOEXEC.BAT names, as an MS-DOS path
// from the boot drive's root (where the next boot would run it); "" when
// AUTOEXEC.BAT is no hand-over.
std::string batch_named_by_hand_over(const Pending& p) {
    bool opened = false;
    const std::vector<std::string> lines = read_lines(at_root(p, "AUTOEXEC.BAT"), opened);
    if (!opened || lines.size() != 3 || lines[0] + lines[1] != hand_over_echo_off) return "";
    std::string batch = lines[2];
    if (batch.empty() || batch.back() != '\n') return "";
    batch.pop_back();
    if (batch.size() >= 2 && batch[1] == ':') return batch;
    return std::string(1, p.drive) + ":" + (batch[0] == '\\' ? "" : "\\") + batch;
}

// The restoring lines of a batch VEMRO wrote, between its head and "ECHO
// ON"; false when the batch is not one of VEMRO's.
bool restoring_lines(const std::vector<std::string>& lines, std::vector<std::string>& restoring) {
    if (lines.size() < 4 || lines[0] != restart_batch_head || lines[1] + lines[2] != hand_over_echo_off) return false;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == restoring_end_line) return true;
        if (line != delete_autoexec_line && line != delete_config_line && line != restore_autoexec_line &&
            line != restore_config_line)
            return false;
        restoring.push_back(line.substr(0, line.size() - 1));
    }
    return false;
}

// Whether lines (kept without their line end) hold line.
bool contains(const std::vector<std::string>& lines, const char* line) {
    for (const std::string& l : lines)
        if (l + "\n" == line) return true;
    return false;
}

// Carries out one restoring line; false when it failed.
bool carry_out(const Pending& p, const std::string& line) {
    if (line.rfind("DEL ", 0) == 0) {
        const std::string path = at_root(p, line.substr(4).c_str());
        if (!dos_file_exists(path.c_str())) {
            std::printf("  %-30s %s was not there\n", line.c_str(), shown(path).c_str());
            return true;
        }
        errno = 0;
        const bool done = dos_delete(path.c_str());
        if (done)
            std::printf("  %-30s deleted %s\n", line.c_str(), shown(path).c_str());
        else
            std::fprintf(stderr, "vemro: %s could NOT delete %s%s\n", line.c_str(), shown(path).c_str(),
                         failure_reason(path, errno).c_str());
        return done;
    }
    const std::size_t blank = line.find(' ', 4);
    const std::string from = at_root(p, line.substr(4, blank - 4).c_str());
    const std::string to = at_root(p, line.substr(blank + 1).c_str());
    errno = 0;
    const bool done = dos_rename(from.c_str(), to.c_str());
    if (done)
        std::printf("  %-30s renamed %s -> %s\n", line.c_str(), shown(from).c_str(), utf8_text(to).c_str());
    else
        std::fprintf(stderr, "vemro: %s could NOT rename %s -> %s%s\n", line.c_str(), shown(from).c_str(),
                     utf8_text(to).c_str(),
                     dos_file_exists(to.c_str()) ? ": the new name exists" : failure_reason(from, errno).c_str());
    return done;
}

// The first free name of AUTOEXEC.V01 to .V99 (or CONFIG.Vnn); "" when all
// are taken.
std::string free_aside_name(const Pending& p, const char* stem) {
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%s.V%02d", stem, n);
        std::string path = at_root(p, name);
        if (!dos_file_exists(path.c_str()) && !dos_name_not_a_file(path.c_str())) return path;
    }
    return "";
}

// A kept file beside a live file that is not the hand-over: back under its
// name where that is free, removed where it holds the same bytes, else moved
// aside. False when a step failed (said on standard error).
bool set_kept_file_aside(const Pending& p, const char* kept_name, const char* live_name, const char* stem) {
    const std::string kept = at_root(p, kept_name), live = at_root(p, live_name);
    if (!dos_file_exists(kept.c_str())) return true;
    errno = 0;
    if (!dos_file_exists(live.c_str())) {
        if (dos_rename(kept.c_str(), live.c_str())) {
            std::printf("  renamed %s -> %s (%s was missing)\n", shown(kept).c_str(), utf8_text(live).c_str(),
                        live_name);
            return true;
        }
    } else if (dos_same_contents(kept.c_str(), live.c_str())) {
        if (dos_delete(kept.c_str())) {
            std::printf("  removed %s: the same bytes as %s\n", shown(kept).c_str(), live_name);
            return true;
        }
    } else {
        const std::string aside = free_aside_name(p, stem);
        if (aside.empty()) {
            std::fprintf(stderr, "vemro: %s: %s.V01 to %s.V99 are all taken; %s stays\n", p.root.c_str(), stem, stem,
                         shown(kept).c_str());
            return false;
        }
        if (dos_rename(kept.c_str(), aside.c_str())) {
            std::printf("  moved %s aside to %s: it differs from %s, which is not VEMRO's hand-over\n",
                        shown(kept).c_str(), shown(aside).c_str(), live_name);
            return true;
        }
    }
    std::fprintf(stderr, "vemro: %s: cannot resolve %s%s\n", p.root.c_str(), shown(kept).c_str(),
                 failure_reason(kept, errno).c_str());
    return false;
}

// Restores one drive; true when everything was done.
bool restore_drive(const Pending& p) {
    const std::string batch = batch_named_by_hand_over(p);
    if (batch.empty() && !starts_as_hand_over(p)) {
        std::printf("%s: the .TMP files of a switch stand beside an AUTOEXEC.BAT that is not VEMRO's hand-over:\n",
                    p.root.c_str());
        return set_kept_file_aside(p, "VEMRO_A.TMP", "AUTOEXEC.BAT", "AUTOEXEC") &&
               set_kept_file_aside(p, "VEMRO_C.TMP", "CONFIG.SYS", "CONFIG");
    }
    if (batch.empty()) {
        say_what_is_there(p, "a switch is pending, but AUTOEXEC.BAT is not the hand-over VEMRO writes");
        return false;
    }
    bool opened = false;
    const std::vector<std::string> lines = read_lines(batch, opened);
    std::vector<std::string> restoring;
    if (!opened || !restoring_lines(lines, restoring)) {
        say_what_is_there(p, "the restart batch " + shown(batch) +
                                 (opened ? " is not one VEMRO wrote" : " that AUTOEXEC.BAT names is missing"));
        return false;
    }
    if (contains(restoring, restore_autoexec_line) != p.autoexec_moved ||
        contains(restoring, restore_config_line) != p.config_moved) {
        say_what_is_there(p, "the restart batch " + shown(batch) + " does not rename the .TMP files that are there");
        return false;
    }
    std::printf("%s: restoring as %s would:\n", p.root.c_str(), shown(batch).c_str());
    for (const std::string& line : restoring)
        if (!carry_out(p, line)) {
            std::fprintf(stderr, "vemro: %s: stopped; the files not yet restored keep their names.\n", p.root.c_str());
            return false;
        }
    return true;
}

// The files of a switch on this drive: the restart batch that the hand-over
// names, else the one a switch would write there (the start's own on the
// drive it starts from, AUTO_RUN.BAT in the root elsewhere).
void name_files(const Pending& p, SwitchedFile (&files)[switch_file_kinds]) {
    std::string batch = batch_named_by_hand_over(p);
    if (batch.empty())
        batch =
            p.drive - 'A' == run_state.start_drive ? std::string(paths.restart_batch_path) : at_root(p, "AUTO_RUN.BAT");
    name_switched_files(files, batch.c_str(), at_root(p, "CONFIG.SYS").c_str(), at_root(p, "AUTOEXEC.BAT").c_str());
}

struct DriveResult {
    bool restored = false;  // a pending switch was undone
    bool cleaned = false;   // leftovers were removed
    bool done = true;       // nothing failed or was refused
};

// Restores a pending switch, then removes what a switch that was cut short
// left, by the switch's own rules; the drive's lock is held.
DriveResult restore_or_clean_locked(const Pending& p, SwitchedFile (&files)[switch_file_kinds]) {
    DriveResult result;
    const LeftoverStep said = [&](const char* path, const char* renamed_to) {
        if (!result.cleaned) std::printf("%s: left by a switch that was cut short:\n", p.root.c_str());
        result.cleaned = true;
        if (renamed_to)
            std::printf("  renamed %s -> %s\n", shown(path).c_str(), utf8_text(full_dos_path(renamed_to)).c_str());
        else
            std::printf("  removed %s\n", shown(path).c_str());
    };
    LeftoverOutcome outcome;
    Leftovers left = remove_switch_leftovers(files, outcome, said);
    if (left == Leftovers::pending) {
        if (!restore_drive(p)) {
            result.done = false;
            return result;
        }
        result.restored = true;
        left = remove_switch_leftovers(files, outcome, said);
    }
    if (left != Leftovers::removed) {
        std::fprintf(stderr, "vemro: %s: stopped at %s: %s%s\n", p.root.c_str(), shown(outcome.path).c_str(),
                     outcome.reason, host_reason(errno).c_str());
        result.done = false;
    }
    return result;
}

// The same, with the drives of the switch locked against a switch under way.
DriveResult restore_or_clean(const Pending& p) {
    DriveResult result;
    SwitchedFile files[switch_file_kinds];
    name_files(p, files);
    DriveLock locks[2];
    std::string why, root;
    if (!lock_drives_of(files, locks, why, root)) {
        std::fprintf(stderr, "vemro: %s: %s; nothing changed\n", root.c_str(), why.c_str());
        result.done = false;
        return result;
    }
    result = restore_or_clean_locked(p, files);
    for (DriveLock& lock : locks) unlock_drive(lock);
    return result;
}

}  // namespace

int host_restore(const HostCommand& command) {
    // The options a start would read tell where its restart batch stands.
    host_session_start(false);
    reset_to_defaults();
    DosCommandLine line(command.dos_words);
    std::string fatal;
    if (!host_call([&] { read_options(line.argc(), line.argv.data()); }, fatal)) {
        std::fprintf(stderr, "vemro: %s\n", fatal.c_str());
        return 1;
    }
    std::string drives;
    bool restored = false, cleaned = false, all_done = true;
    for (int d = 0; d < 26; ++d) {
        if (machine.drives.root[d].empty()) continue;
        Pending p{static_cast<char>('A' + d), std::string(1, static_cast<char>('A' + d)) + ":\\"};
        drives += drives.empty() ? "" : ", ";
        drives += p.root.substr(0, 2);
        p.autoexec_moved = dos_file_exists(at_root(p, "VEMRO_A.TMP").c_str());
        p.config_moved = dos_file_exists(at_root(p, "VEMRO_C.TMP").c_str());
        const DriveResult result = restore_or_clean(p);
        restored = restored || result.restored;
        cleaned = cleaned || result.cleaned;
        all_done = all_done && result.done;
    }
    if (all_done && !restored && !cleaned) {
        std::printf("Nothing pending: no VEMRO_A.TMP, VEMRO_C.TMP or other VEMRO_??.TMP in the root of %s.\n",
                    drives.c_str());
        return 1;
    }
    if (all_done && restored) std::printf("Restored. The configuration's own AUTOEXEC lines were not run.\n");
    if (all_done && !restored)
        std::printf(
            "Removed what a switch that was cut short left; the start-up files in place are the previous "
            "ones.\n");
    return all_done ? 0 : 1;
}
