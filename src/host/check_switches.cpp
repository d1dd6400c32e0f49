// The switches a --check foretells: every configuration that the menu could
// switch is written by the real writer on an overlay of its own, so that
// what --check says a switch ends with is what a switch ends with. Notes say
// where --switch goes another way than the menu.
#include <string>

#include "bootswitch/startup_files.h"
#include "common/bounded_text.h"
#include "frame/fatal_error.h"
#include "host/check.h"
#include "host/host_session.h"
#include "platform/dos_files.h"
#include "platform/drive_overlay.h"
#include "platform/machine.h"
#include "state/program_records.h"
#include "state/program_state.h"

namespace {

int fatal_code(const std::string& message) {
    for (int code = 50; code <= 56; ++code)
        if (const char* text = fatal_error_message(code); text && message == host_message(text)) return code;
    return 0;
}

// Whether a finding between the header and the next one names the error.
bool already_named(const CheckReport& report, const std::string& dos_path, long from, long to, int code) {
    const std::string words = "fatal error " + std::to_string(code);
    for (const CheckFinding& f : report.findings)
        if (f.file == dos_path && f.line >= from && f.line < to && f.message.find(words) != std::string::npos)
            return true;
    return false;
}

// The English line the switch left for its host user, without its line end.
std::string last_note() {
    std::string notes = machine.host_notes;
    while (!notes.empty() && notes.back() == '\n') notes.pop_back();
    const std::size_t start = notes.rfind('\n');
    std::string note = start == std::string::npos ? notes : notes.substr(start + 1);
    // Without "vemro: fatal error NN: ", which the finding says itself.
    const std::size_t told = note.find("fatal error ");
    const std::size_t colon = told == std::string::npos ? std::string::npos : note.find(": ", told);
    if (colon != std::string::npos)
        note.erase(0, colon + 2);
    else if (note.rfind("vemro: ", 0) == 0)
        note.erase(0, 7);
    return note;
}

}  // namespace

void check_switches(const std::string& dos_path, const std::vector<long>& header_lines, CheckReport& report) {
    const int slot_count = static_cast<int>(header_lines.size());
    for (int e = 0; e < slot_count && e < slot_total; ++e) {
        const SystemEntry& entry = systems.entries[e];
        const std::string letter(1, static_cast<char>('A' + e));
        const long line = header_lines[static_cast<std::size_t>(e)];
        if (entry.selectable == 0) continue;
        // Where --switch goes another way than the menu.
        if (entry.run_command[0] != '\0') {
            report.note(dos_path, line, "--switch " + letter + " is refused: an @RUN= command runs from the menu only");
            continue;
        }
        if (entry.access_kind != 0 && settings.password_mode != 0)
            report.note(dos_path, line,
                        "--switch " + letter +
                            " asks the name or password on the terminal; three wrong passwords log Caution! and end "
                            "it, without the alarm");
        char io_sys[16];
        char drive[3];
        format_text(drive, "%c:", 'A' + entry.boot_drive);
        format_text(io_sys, "%s\\IO.SYS", drive);
        if (!dos_file_exists(io_sys)) continue;  // the boot-drive check stops it first; said at its "&" line

        const ProgramRecords kept = program;
        overlay_stop();
        overlay_start();
        copy_text(run_state.boot_drive_text, drive);
        machine.host_notes.clear();
        std::string fatal;
        const bool written = host_call([&] { write_startup_files(e); }, fatal);
        const std::string note = written ? "" : last_note();
        program = kept;
        overlay_stop();
        overlay_start();
        if (written) continue;

        const int code = fatal_code(fatal);
        const long next = e + 1 < slot_count ? header_lines[static_cast<std::size_t>(e) + 1] : 1L << 30;
        if (code != 0 && already_named(report, dos_path, line, next, code)) continue;
        report.warn(dos_path, line,
                    "choosing " + letter + " ends with " +
                        (code != 0 ? "fatal error " + std::to_string(code) + ": " : "") + fatal +
                        (note.empty() ? "" : " (" + note + ")"));
    }
}
