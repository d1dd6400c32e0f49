// The start-up file writer with @LOAD files, on a scratch drive: a pass
// reads VEMRO.DAT, then write_startup_files writes the chosen entry's files.
//
// Input: byte 0 the entry, byte 1 flags (bit 0 CONFIG.SYS and bit 1
// AUTOEXEC.BAT on the boot drive, bits 2 and 3 a VEMRO_A.TMP and a
// VEMRO_C.TMP left there, bit 4 a full disk after 16 times byte 2 bytes),
// byte 2, then parts split at 0xFF: VEMRO.DAT, X.SYS, DEV\A.SYS, the
// previous CONFIG.SYS and the previous AUTOEXEC.BAT.
//
// Whatever happens, the previous start-up files and a VEMRO_?.TMP left on
// the drive are never lost: their bytes stand under their own name or the
// .TMP name; a switch that fails leaves the live names as they were. When the writer returns, the hand-over
// AUTOEXEC.BAT and the restart batch are complete and the batch brings back what was moved.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bootswitch/startup_files.h"
#include "common/bounded_text.h"
#include "control/options.h"
#include "deffile/definition_reader.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "state/program_state.h"
#include "support/fuzz_machine.h"

namespace {

// Bytes of a file named by an MS-DOS path; "" when missing. present tells.
std::string file_bytes(const char* dos_path, bool* present = nullptr) {
    std::string host;
    if (present) *present = false;
    if (!dos_host_path(dos_path, host)) return {};
    std::ifstream in(host, std::ios::binary);
    if (!in) return {};
    if (present) *present = true;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string root_file(const char* drive, const char* name) { return std::string(drive) + "\\" + name; }

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The bytes stand under one of the two names.
bool kept(const std::string& bytes, const std::string& name, const std::string& moved) {
    bool a = false, b = false;
    const std::string under_name = file_bytes(name.c_str(), &a);
    const std::string under_moved = file_bytes(moved.c_str(), &b);
    return (a && under_name == bytes) || (b && under_moved == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 16384) return 0;
    const int flags = data[1];
    const std::vector<std::string> parts = split_input(data + 3, size - 3, 5);
    FuzzMachine fuzz;
    fuzz.box.write_file("A:\\VEMRO.DAT", parts[0]);
    fuzz.box.write_file("A:\\X.SYS", parts[1]);
    fuzz.box.write_file("A:\\DEV\\A.SYS", parts[2]);
    fuzz.box.write_file("B:\\IO.SYS", "");

    char program[] = "A:\\VEMRO.EXE";
    char* argv[] = {program, nullptr};
    std::int16_t slots = 0;
    if (ends_program([&] {
            read_options(1, argv);
            slots = read_definitions();
        }))
        return 0;
    if (slots == 0) return 0;
    const int entry = data[0] % slots;
    const int drive = systems.entries[entry].boot_drive;
    if (drive != 0 && drive != 1) return 0;  // the boot-drive check stops these
    const char* letter = drive == 0 ? "A:" : "B:";
    copy_text(run_state.boot_drive_text, letter);

    const std::string config = root_file(letter, "CONFIG.SYS"), autoexec = root_file(letter, "AUTOEXEC.BAT");
    const std::string config_moved = root_file(letter, "VEMRO_C.TMP");
    const std::string autoexec_moved = root_file(letter, "VEMRO_A.TMP");
    const bool had_config = flags & 1, had_autoexec = flags & 2;
    const std::string old_config = parts[3], old_autoexec = parts[4];
    const std::string stale_autoexec = "stale A\r\n", stale_config = "stale C\r\n";
    if (had_config) fuzz.box.write_file(config, old_config);
    if (had_autoexec) fuzz.box.write_file(autoexec, old_autoexec);
    if (flags & 4) fuzz.box.write_file(autoexec_moved, stale_autoexec);
    if (flags & 8) fuzz.box.write_file(config_moved, stale_config);
    if (flags & 16) machine.faults.write_limit = 16L * data[2];

    const bool ended = ends_program([&] { write_startup_files(entry); });
    machine.faults.write_limit = -1;

    // Nothing that was on the drive is lost. A .TMP file with the bytes of
    // the live file is what a killed switch leaves: the next one removes it.
    const bool autoexec_left = (flags & 4) && had_autoexec && old_autoexec == stale_autoexec;
    const bool config_left = (flags & 8) && had_config && old_config == stale_config;
    if ((flags & 4) && !autoexec_left) {
        if (file_bytes(autoexec_moved.c_str()) != stale_autoexec) finding("a VEMRO_A.TMP left on the drive was lost");
        if (had_autoexec && !kept(old_autoexec, autoexec, autoexec))
            finding("AUTOEXEC.BAT changed behind a VEMRO_A.TMP");
    } else if (had_autoexec && !kept(old_autoexec, autoexec, autoexec_moved)) {
        finding("the previous AUTOEXEC.BAT was lost");
    }
    if ((flags & 8) && !config_left) {
        if (file_bytes(config_moved.c_str()) != stale_config) finding("a VEMRO_C.TMP left on the drive was lost");
        if (had_config && !kept(old_config, config, config)) finding("CONFIG.SYS changed behind a VEMRO_C.TMP");
    } else if (had_config && !kept(old_config, config, config_moved)) {
        finding("the previous CONFIG.SYS was lost");
    }
    // A switch that failed left the live start-up files as they were.
    if (ended && !kept(old_autoexec, autoexec, autoexec) && had_autoexec)
        finding("a failed switch changed AUTOEXEC.BAT");
    if (ended && !kept(old_config, config, config) && had_config) finding("a failed switch changed CONFIG.SYS");
    if (ended) return 0;

    // Returned: every file is there in full.
    if (had_autoexec && file_bytes(autoexec_moved.c_str()) != old_autoexec) finding("AUTOEXEC.BAT was not moved aside");
    if (had_config && file_bytes(config_moved.c_str()) != old_config) finding("CONFIG.SYS was not moved aside");
    bool present = false;
    file_bytes(config.c_str(), &present);
    if (!present) finding("no CONFIG.SYS was written");
    const bool on_start_drive = drive == run_state.start_drive;
    const std::string hand_over = std::string(
                                      "ECHO OFF\r\nECHO \x1b"
                                      "M\x1b[2K\r\n") +
                                  (on_start_drive ? paths.restart_batch_path : "AUTO_RUN.BAT") + "\r\n";
    if (file_bytes(autoexec.c_str()) != hand_over) finding("the hand-over AUTOEXEC.BAT is not complete");
    const std::string batch = file_bytes(paths.restart_batch_path, &present);
    if (!present || batch.rfind(":======  VEMRO ReStartUp BAT  ======:\r\n", 0) != 0 ||
        !ends_with(batch, std::string(settings.end_command) + "\r\n"))
        finding("the restart batch is not complete");
    if (had_autoexec && batch.find("\r\nREN VEMRO_A.TMP AUTOEXEC.BAT\r\n") == std::string::npos)
        finding("the restart batch does not bring AUTOEXEC.BAT back");
    if (had_config && batch.find("\r\nREN VEMRO_C.TMP CONFIG.SYS\r\n") == std::string::npos)
        finding("the restart batch does not bring CONFIG.SYS back");
    return 0;
}
