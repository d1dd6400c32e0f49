// Helpers for the boot-switch tests: a pass's state set by hand on the
// in-process machine, a switch that catches the program's end, and the texts
// every restart batch and hand-over AUTOEXEC.BAT is built from.
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "bootswitch/startup_files.h"
#include "common/bounded_text.h"
#include "control/program_defaults.h"
#include "platform/machine.h"
#include "state/program_state.h"
#include "support/test_machine.h"

// The state the option reader leaves for a pass: defaults, data_dir and the
// paths built from it, drive A: current.
inline void set_up_pass(const char* data_dir = "") {
    reset_to_defaults();
    copy_text(settings.data_dir, data_dir);
    copy_text(paths.definition_path, (std::string(data_dir) + "VEMRO.DAT").c_str());
    copy_text(paths.restart_batch_path, (std::string(data_dir) + "AUTO_RUN.BAT").c_str());
    copy_text(paths.log_path, (std::string(data_dir) + "VEMRO.LOG").c_str());
}

// What the main driver sets before the check and the write.
inline void choose_drive(int entry, int drive) {
    systems.entries[entry].boot_drive = static_cast<std::int16_t>(drive);
    format_text(run_state.boot_drive_text, "%c:", 'A' + drive);
}

// The switch; the program's end when it ended instead of returning.
inline std::optional<ProgramEnd> switch_entry(int entry) {
    machine.standard_error_record.clear();
    try {
        write_startup_files(entry);
    } catch (const ProgramEnd& end) {
        return end;
    }
    return std::nullopt;
}

// Texts with "\n" line ends; the files hold them with CR LF.
inline std::string batch_head(bool had_autoexec, bool had_config) {
    std::string text =
        ":======  VEMRO ReStartUp BAT  ======:\n"
        "ECHO OFF\nECHO \x1bM\x1b[2K\n"
        "DEL AUTOEXEC.BAT\nDEL CONFIG.SYS\n";
    if (had_autoexec) text += "REN VEMRO_A.TMP AUTOEXEC.BAT\n";
    if (had_config) text += "REN VEMRO_C.TMP CONFIG.SYS\n";
    return text + "ECHO ON\n";
}
inline const std::string listing_title = ":========  CONFIG.SYS内容  =========:\n";
inline const std::string closing_label = ":===================================:\n";
inline std::string hand_over(const std::string& batch) { return "ECHO OFF\nECHO \x1bM\x1b[2K\n" + batch + "\n"; }

// The host file an MS-DOS path names, with the case as written.
inline std::string host_file(const InProcessMachine& m, std::string dos_path) {
    std::string rest = dos_path.substr(3);
    for (char& c : rest)
        if (c == '\\') c = '/';
    return m.root + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(dos_path[0]))) + "/" + rest;
}
inline bool file_present(const InProcessMachine& m, const std::string& dos_path) {
    return std::filesystem::is_regular_file(host_file(m, dos_path));
}

// Every file under the machine's drives, by host path below the tree, with
// its bytes: a failed switch must leave exactly this.
inline std::map<std::string, std::string> drive_files(const InProcessMachine& m) {
    std::map<std::string, std::string> files;
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(m.root)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        std::ifstream in(path, std::ios::binary);
        files[path.substr(m.root.size())] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}
